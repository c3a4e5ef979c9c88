#include "speech_connection.h"

#include <libspeechd.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>
#include <string_view>
#include <vector>

SpeechError::SpeechError(Cause cause, std::string detail)
    : std::runtime_error(detail), cause_(cause), detail_(std::move(detail)) {}

namespace {

// The library's callbacks carry no pointer of ours, only the client's number: each
// connection's handler is found by it. Never destroyed: a thread still waiting for a
// daemon that does not answer may outlive the program's static objects.
std::mutex& handlersMutex = *new std::mutex;
std::map<std::size_t, Voice::EventHandler>& handlers = *new std::map<std::size_t, Voice::EventHandler>;

void OnEvent(std::size_t message, std::size_t clientId, SPDNotificationType type) {
    Voice::Event event;
    switch (type) {
    case SPD_EVENT_BEGIN:
        event = Voice::Event::Begin;
        break;
    case SPD_EVENT_END:
        event = Voice::Event::End;
        break;
    case SPD_EVENT_CANCEL:
        event = Voice::Event::Cancel;
        break;
    default:
        return;
    }
    const std::lock_guard lock(handlersMutex);
    if (const auto it = handlers.find(clientId); it != handlers.end()) it->second(event, message);
}

struct Modules {
    char** names;
    explicit Modules(SPDConnection* connection) : names(spd_list_modules(connection)) {}
    ~Modules() {
        if (names) free_spd_modules(names);
    }
};

// Whether the connection's current module has a Japanese voice. The daemon's own list, read
// in one pass: the client library's parsed list costs the square of its length, and
// espeak-ng lists some 13,000 voices.
bool SpeaksJapanese(SPDConnection* connection) {
    char* reply = nullptr;
    if (spd_execute_command_with_reply(connection, "LIST SYNTHESIS_VOICES", &reply) != 0 || !reply) {
        std::free(reply);
        return false;
    }
    // Lines of "249-NAME<TAB>LANGUAGE<TAB>VARIANT"; the language is ja, or ja with a region.
    const std::string_view list(reply);
    bool japanese = false;
    for (std::size_t at = list.find("\tja"); at != std::string_view::npos && !japanese; at = list.find("\tja", at + 1)) {
        const char after = at + 3 < list.size() ? list[at + 3] : '\0';
        japanese = after == '\t' || after == '-' || after == '_';
    }
    std::free(reply);
    return japanese;
}

std::string TakeString(char* text) {
    std::string copy = text ? text : "";
    std::free(text);
    return copy;
}

}  // namespace

struct SpeechConnection::Handle {
    SPDConnection* connection = nullptr;
    std::size_t clientId = 0;
};

SpeechConnection::SpeechConnection(EventHandler handler) : handle_(new Handle) {
    std::unique_ptr<Handle> handle(handle_);
    char* error = nullptr;
    handle->connection = spd_open2("mazeko", "main", nullptr, SPD_MODE_THREADED, nullptr, 1, &error);
    if (!handle->connection) throw SpeechError(SpeechError::Cause::Unreachable, TakeString(error));
    std::free(error);
    try {
        const std::string current = TakeString(spd_get_output_module(handle->connection));
        std::vector<std::string> candidates{current, "espeak-ng"};
        {
            const Modules modules(handle->connection);
            for (char** name = modules.names; name && *name; ++name) candidates.emplace_back(*name);
        }
        for (const std::string& name : candidates) {
            if (name.empty()) continue;
            if (spd_set_output_module(handle->connection, name.c_str()) != 0) continue;
            if (SpeaksJapanese(handle->connection)) {
                module_ = name;
                break;
            }
        }
        if (module_.empty())
            throw SpeechError(SpeechError::Cause::NoJapanese, "no output module has a Japanese voice");
        if (spd_set_language(handle->connection, "ja") != 0)
            throw SpeechError(SpeechError::Cause::Refused, "the daemon refused the language ja");
        handle->clientId = std::size_t(spd_get_client_id(handle->connection));
        {
            const std::lock_guard lock(handlersMutex);
            handlers[handle->clientId] = std::move(handler);
        }
        handle->connection->callback_begin = OnEvent;
        handle->connection->callback_end = OnEvent;
        handle->connection->callback_cancel = OnEvent;
        spd_set_notification_on(handle->connection, SPD_BEGIN);
        spd_set_notification_on(handle->connection, SPD_END);
        spd_set_notification_on(handle->connection, SPD_CANCEL);
    } catch (...) {
        const std::lock_guard lock(handlersMutex);
        handlers.erase(handle->clientId);
        spd_close(handle->connection);
        throw;
    }
    handle.release();
}

SpeechConnection::~SpeechConnection() {
    // The handler goes first: closing ends the library's thread, which must not be stopped
    // inside it.
    {
        const std::lock_guard lock(handlersMutex);
        handlers.erase(handle_->clientId);
    }
    spd_close(handle_->connection);
    delete handle_;
}

std::size_t SpeechConnection::Say(const std::string& utf8) {
    spd_cancel(handle_->connection);
    const int message = spd_say(handle_->connection, SPD_TEXT, utf8.c_str());
    if (message < 0) throw SpeechError(SpeechError::Cause::Refused, "the daemon refused the text");
    return std::size_t(message);
}

void SpeechConnection::Cancel() { spd_cancel(handle_->connection); }
