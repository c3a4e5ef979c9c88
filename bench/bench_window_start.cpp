// Time from exec until a program's main window is mapped, on a private Xvfb server with no
// window manager, and the program's resident memory once it has gone idle.
//
//   bench_window_start [--rounds N] [--locales L1,L2] [--base NAME,...] [--wrap "CMD ARGS"]
//                      "NAME=PATH [ARGS]" ...
//
// The first program, or each --base, is a baseline: every program is given as a ratio to
// it, per round (the programs run one after the other, their order alternating from round
// to round) and over the medians. The map is seen as the X server's MapNotify on the root window, not by
// polling; the CPU time is the program's own (every thread's, /proc/PID/task/*/schedstat)
// up to that moment, which the neighbours on a shared machine disturb less than the wall
// time. With --wrap (e.g. "valgrind --tool=callgrind") each program runs under that
// command and is sent SIGTERM as soon as its window is mapped, so that a profile covers the
// start alone; the memory is not measured then.
#include <xcb/xcb.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <map>
#include <optional>
#include <poll.h>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

struct Program {
    std::string name;
    std::vector<std::string> command;  // path, then arguments
};

struct Sample {
    double wallMs = 0;
    double cpuMs = 0;
    double rssMb = 0;
    double pssMb = 0;
    double sysMs = 0;    // kernel time over the whole run (start, then idle)
    double faults = 0;   // page faults over the whole run
};

[[noreturn]] void Fail(const std::string& message) {
    std::fprintf(stderr, "bench_window_start: %s\n", message.c_str());
    std::exit(1);
}

std::vector<std::string> Split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    std::istringstream in(text);
    for (std::string part; std::getline(in, part, separator);)
        if (!part.empty()) parts.push_back(part);
    return parts;
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// Nanoseconds that every thread of the process has run on a CPU.
double CpuNanoseconds(pid_t pid) {
    const std::string folder = "/proc/" + std::to_string(pid) + "/task";
    double total = 0;
    if (DIR* dir = opendir(folder.c_str())) {
        while (const dirent* entry = readdir(dir)) {
            if (entry->d_name[0] == '.') continue;
            std::ifstream stat(folder + "/" + entry->d_name + "/schedstat");
            double ns = 0;
            if (stat >> ns) total += ns;
        }
        closedir(dir);
    }
    return total;
}

// A "Key:  1234 kB" field of a /proc file, in MB.
double KilobyteField(const std::string& path, const std::string& key) {
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);)
        if (line.rfind(key, 0) == 0) return std::atof(line.c_str() + key.size()) / 1024.0;
    return 0;
}

class XServer {
public:
    XServer() {
        int fds[2];
        if (pipe(fds) != 0) Fail("pipe");
        server_ = fork();
        if (server_ == 0) {
            close(fds[0]);
            const int devNull = open("/dev/null", O_WRONLY);
            dup2(devNull, STDOUT_FILENO);
            dup2(devNull, STDERR_FILENO);
            const std::string fd = std::to_string(fds[1]);
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x1024x24", "-nolisten", "tcp",
                   "-noreset", static_cast<char*>(nullptr));
            _exit(127);
        }
        close(fds[1]);
        std::string number;
        char c;
        while (read(fds[0], &c, 1) == 1 && c != '\n') number += c;
        close(fds[0]);
        if (number.empty()) Fail("Xvfb did not start (is the package xvfb installed?)");
        display_ = ":" + number;
        connection_ = xcb_connect(display_.c_str(), nullptr);
        if (xcb_connection_has_error(connection_)) Fail("cannot connect to " + display_);
        root_ = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root;
        const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(connection_, root_, XCB_CW_EVENT_MASK, &mask);
        const char name[] = "_NET_WM_PID";
        xcb_intern_atom_reply_t* atom =
            xcb_intern_atom_reply(connection_, xcb_intern_atom(connection_, 0, sizeof name - 1, name), nullptr);
        if (!atom) Fail("cannot intern _NET_WM_PID");
        pidAtom_ = atom->atom;
        free(atom);
        xcb_flush(connection_);
    }

    ~XServer() {
        xcb_disconnect(connection_);
        kill(server_, SIGTERM);
        waitpid(server_, nullptr, 0);
    }

    const std::string& display() const { return display_; }

    void drainEvents() {
        while (xcb_generic_event_t* event = xcb_poll_for_event(connection_)) free(event);
    }

    // Waits until a top-level window of process `pid` is mapped; false on timeout.
    bool waitForMap(pid_t pid, Clock::time_point deadline) {
        for (;;) {
            while (xcb_generic_event_t* event = xcb_poll_for_event(connection_)) {
                const bool mapped = (event->response_type & 0x7f) == XCB_MAP_NOTIFY;
                const xcb_window_t window = reinterpret_cast<xcb_map_notify_event_t*>(event)->window;
                free(event);
                if (mapped && windowPid(window) == pid) return true;
            }
            if (xcb_connection_has_error(connection_)) Fail("lost the X server");
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
            if (left <= 0) return false;
            pollfd fd{xcb_get_file_descriptor(connection_), POLLIN, 0};
            poll(&fd, 1, int(left));
        }
    }

private:
    std::optional<pid_t> windowPid(xcb_window_t window) {
        xcb_get_property_reply_t* reply = xcb_get_property_reply(
            connection_, xcb_get_property(connection_, 0, window, pidAtom_, XCB_ATOM_CARDINAL, 0, 1), nullptr);
        std::optional<pid_t> pid;
        if (reply && xcb_get_property_value_length(reply) == 4)
            pid = pid_t(*static_cast<uint32_t*>(xcb_get_property_value(reply)));
        free(reply);
        return pid;
    }

    pid_t server_ = -1;
    std::string display_;
    xcb_connection_t* connection_ = nullptr;
    xcb_window_t root_ = 0;
    xcb_atom_t pidAtom_ = 0;
};

struct Options {
    int rounds = 7;
    std::vector<std::string> locales{"C.UTF-8"};
    std::vector<std::string> wrap;
    std::vector<Program> programs;
    std::vector<std::string> bases;  // the programs the others are given as ratios to
    bool verbose = false;
};

// Waits until the process has used under 2 ms of CPU in half a second (at most 10 s).
void WaitUntilIdle(pid_t pid) {
    double last = CpuNanoseconds(pid);
    const auto deadline = Clock::now() + std::chrono::seconds(10);
    while (Clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        const double now = CpuNanoseconds(pid);
        if (now - last < 2e6) return;
        last = now;
    }
}

// `run` names the start for a wrapper: BENCH_RUN=NAME.LOCALE.RUN in its environment.
Sample RunOnce(XServer& x, const Options& options, const Program& program, const std::string& locale,
               const std::string& run) {
    x.drainEvents();
    const auto start = Clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        setenv("DISPLAY", x.display().c_str(), 1);
        setenv("QT_QPA_PLATFORM", "xcb", 1);
        setenv("LANG", locale.c_str(), 1);
        setenv("LC_ALL", locale.c_str(), 1);
        setenv("BENCH_RUN", (program.name + "." + locale + "." + run).c_str(), 1);
        if (locale.rfind("ja", 0) == 0)
            setenv("LANGUAGE", "ja", 1);
        else
            unsetenv("LANGUAGE");
        if (!options.verbose) {
            const int devNull = open("/dev/null", O_WRONLY);
            dup2(devNull, STDOUT_FILENO);
            dup2(devNull, STDERR_FILENO);
        }
        std::vector<char*> argv;
        for (const std::string& word : options.wrap) argv.push_back(const_cast<char*>(word.c_str()));
        for (const std::string& word : program.command) argv.push_back(const_cast<char*>(word.c_str()));
        argv.push_back(nullptr);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    const bool wrapped = !options.wrap.empty();
    const auto deadline = start + std::chrono::seconds(wrapped ? 300 : 30);
    if (!x.waitForMap(pid, deadline)) {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
        Fail(program.name + " showed no window");
    }
    Sample sample;
    sample.wallMs = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    sample.cpuMs = CpuNanoseconds(pid) / 1e6;
    if (!wrapped) {
        WaitUntilIdle(pid);
        const std::string proc = "/proc/" + std::to_string(pid);
        sample.rssMb = KilobyteField(proc + "/status", "VmRSS:");
        sample.pssMb = KilobyteField(proc + "/smaps_rollup", "Pss:");
    }
    kill(pid, SIGTERM);
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    sample.sysMs = double(usage.ru_stime.tv_sec) * 1e3 + double(usage.ru_stime.tv_usec) / 1e3;
    sample.faults = double(usage.ru_minflt + usage.ru_majflt);
    return sample;
}

Options ParseOptions(int argc, char** argv) {
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--rounds" && hasValue)
            options.rounds = std::max(1, std::atoi(argv[++i]));
        else if (arg == "--locales" && hasValue)
            options.locales = Split(argv[++i], ',');
        else if (arg == "--wrap" && hasValue)
            options.wrap = Split(argv[++i], ' ');
        else if (arg == "--base" && hasValue)
            options.bases = Split(argv[++i], ',');
        else if (arg == "--verbose")
            options.verbose = true;
        else if (const std::size_t eq = arg.find('='); eq != std::string::npos && eq > 0)
            options.programs.push_back({arg.substr(0, eq), Split(arg.substr(eq + 1), ' ')});
        else
            Fail("usage: bench_window_start [--rounds N] [--locales L1,L2] [--base NAME,...] [--wrap \"CMD ARGS\"] "
                 "\"NAME=PATH [ARGS]\" ...");
    }
    if (options.programs.empty()) Fail("no program given");
    if (options.bases.empty()) options.bases.push_back(options.programs.front().name);
    return options;
}

}  // namespace

int main(int argc, char** argv) {
    const Options options = ParseOptions(argc, argv);
    const bool wrapped = !options.wrap.empty();
    XServer x;
    // One start of each, not counted: the first start reads the libraries and fonts from disk.
    for (const std::string& locale : options.locales)
        for (const Program& program : options.programs) RunOnce(x, options, program, locale, "warm-up");

    // samples[locale][program] in round order
    std::map<std::string, std::map<std::string, std::vector<Sample>>> samples;
    for (int round = 0; round < options.rounds; ++round) {
        for (const std::string& locale : options.locales) {
            std::vector<Program> order = options.programs;
            if (round % 2) std::reverse(order.begin(), order.end());
            for (const Program& program : order) {
                const Sample s = RunOnce(x, options, program, locale, std::to_string(round + 1));
                samples[locale][program.name].push_back(s);
                std::printf("round %d  %-12s %-14s map %7.1f ms  cpu %7.1f ms", round + 1, locale.c_str(),
                            program.name.c_str(), s.wallMs, s.cpuMs);
                if (!wrapped)
                    std::printf("  rss %5.1f MB  pss %5.1f MB  sys %5.1f ms  faults %5.0f", s.rssMb, s.pssMb, s.sysMs,
                                s.faults);
                std::printf("\n");
                std::fflush(stdout);
            }
        }
    }

    for (const std::string& baseName : options.bases) {
        std::printf("\nmedians over %d rounds; ratios to %s (per-round range in brackets)\n", options.rounds,
                    baseName.c_str());
        for (const std::string& locale : options.locales) {
            const std::vector<Sample>& b = samples[locale][baseName];
            for (const Program& program : options.programs) {
                const std::vector<Sample>& p = samples[locale][program.name];
                auto field = [](const std::vector<Sample>& v, double Sample::*f) {
                    std::vector<double> out;
                    for (const Sample& s : v) out.push_back(s.*f);
                    return out;
                };
                auto describe = [&](double Sample::*f, const char* label, const char* unit) {
                    const std::vector<double> mine = field(p, f), theirs = field(b, f);
                    std::vector<double> ratios;
                    for (std::size_t i = 0; i < mine.size(); ++i) ratios.push_back(mine[i] / theirs[i]);
                    std::printf("  %s %6.1f %s %5.2f x [%4.2f-%4.2f]", label, Median(mine), unit,
                                Median(mine) / Median(theirs), *std::min_element(ratios.begin(), ratios.end()),
                                *std::max_element(ratios.begin(), ratios.end()));
                };
                std::printf("%-12s %-8s", locale.c_str(), program.name.c_str());
                describe(&Sample::wallMs, "map", "ms");
                describe(&Sample::cpuMs, "cpu", "ms");
                if (!wrapped) {
                    describe(&Sample::rssMb, "rss", "MB");
                    std::printf("  pss %5.1f MB  sys %5.1f ms  faults %5.0f", Median(field(p, &Sample::pssMb)),
                                Median(field(p, &Sample::sysMs)), Median(field(p, &Sample::faults)));
                }
                std::printf("\n");
            }
        }
    }
    return 0;
}
