#!/usr/bin/env bash
# Runs the speaking tests against speech-dispatcher daemons of their own, with no sound card:
# one with espeak-ng's module, whose sound ALSA writes into a file the test measures, and
# one with only the dummy module, which has no Japanese voice. Exits 77 (skipped) without
# the daemon or the module.
#   check_speech_audio.sh TEST_SPEECH_AUDIO
set -euo pipefail
test_binary=$1
modules=/usr/lib/speech-dispatcher-modules
for needed in "$(command -v speech-dispatcher || true)" "$modules/sd_espeak-ng" "$modules/sd_dummy"; do
    [ -n "$needed" ] && [ -x "$needed" ] || { echo "skipped: speech-dispatcher-espeak-ng is not installed" >&2; exit 77; }
done

work=$(mktemp -d)
daemons=()
cleanup() {
    for pid in "${daemons[@]}"; do kill "$pid" 2> /dev/null || true; wait "$pid" 2> /dev/null || true; done
    rm -rf "$work"
}
trap cleanup EXIT

# start_daemon NAME MODULE-LINE: a daemon with its own configuration, socket and home.
start_daemon() {
    local name=$1 module=$2 default=$3
    mkdir -p "$work/$name/conf/modules" "$work/$name/home" "$work/$name/run"
    printf 'AudioOutputMethod "alsa"\n%s\nDefaultModule %s\nDefaultLanguage "ja"\n' "$module" "$default" \
        > "$work/$name/conf/speechd.conf"
    # ALSA's default device: a file, since there is no sound card.
    printf 'pcm.!default {\n  type file\n  slave.pcm "null"\n  file "%s"\n  format "wav"\n}\n' \
        "$work/$name/audio.wav" > "$work/$name/home/.asoundrc"
    HOME="$work/$name/home" XDG_RUNTIME_DIR="$work/$name/run" \
        speech-dispatcher -s -t 120 -C "$work/$name/conf" -S "$work/$name/sock" -L "$work/$name" \
        > "$work/$name/daemon.log" 2>&1 &
    daemons+=($!)
    for _ in $(seq 100); do [ -S "$work/$name/sock" ] && return 0; sleep 0.1; done
    echo "speech-dispatcher ($name) did not start:" >&2
    cat "$work/$name/daemon.log" >&2
    return 1
}

start_daemon voice 'AddModule "espeak-ng" "sd_espeak-ng" "/etc/speech-dispatcher/modules/espeak-ng.conf"' espeak-ng
start_daemon silent 'AddModule "dummy" "sd_dummy" ""' dummy

status=0
SPEECHD_ADDRESS="unix_socket:$work/voice/sock" SPEECHD_CMD=false MAZEKO_TEST_AUDIO="$work/voice/audio.wav" \
    "$test_binary" emptyArea_saysNothing speaks_monyoText speaks_kanjiSentence_readFirst || status=1
SPEECHD_ADDRESS="unix_socket:$work/silent/sock" SPEECHD_CMD=false \
    "$test_binary" withoutJapaneseVoice_controlDisabledNamingPackage || status=1
exit "$status"
