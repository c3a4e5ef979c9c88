# Shared by the shell benchmarks: source it.

best() {  # best wall time of $runs runs, in seconds; a run that fails ends the benchmark
    local best=999 start end took
    for _ in $(seq "$runs"); do
        start=$(date +%s.%N)
        "$@" > /dev/null 2>&1 || { echo "failed: $*" >&2; return 1; }
        end=$(date +%s.%N)
        took=$(echo "$end - $start" | bc -l)
        best=$(echo "if ($took < $best) $took else $best" | bc -l)
    done
    printf '%.3f' "$best"
}

peak() {  # peak resident memory in MB
    /usr/bin/time -f '%M' "$@" 2>&1 > /dev/null | tail -n 1 | awk '{ printf "%.1f", $1 / 1024 }'
}

repeat_to() {  # repeat_to SOURCE TARGET BYTES: SOURCE repeated to at least BYTES, made once
    [ -s "$2" ] && return
    : > "$2"
    while [ "$(stat -c %s "$2")" -lt "$3" ]; do cat "$1" >> "$2"; done
}

prose_of() {  # prose_of CORPUS TARGET: its lines with Japanese, less their ASCII, made once
    [ -s "$2" ] || perl -CSD -ne 'next unless /[^\x00-\x7F]/; s/[\x00-\x09\x0B-\x7F]//g; print' "$1" > "$2"
}
