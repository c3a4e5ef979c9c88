# Shared by the shell benchmarks: source it.

best() {  # best wall time of $runs runs, in seconds
    local best=999 start end took
    for _ in $(seq "$runs"); do
        start=$(date +%s.%N); "$@" > /dev/null 2>&1; end=$(date +%s.%N)
        took=$(echo "$end - $start" | bc -l)
        best=$(echo "if ($took < $best) $took else $best" | bc -l)
    done
    printf '%.3f' "$best"
}

peak() {  # peak resident memory in MB
    /usr/bin/time -f '%M' "$@" 2>&1 > /dev/null | tail -n 1 | awk '{ printf "%.1f", $1 / 1024 }'
}
