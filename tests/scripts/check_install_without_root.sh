#!/usr/bin/env bash
# scripts/install-packages.sh run by a user who is not root and has no usable sudo: it must
# name the one command to run as root and stop, without calling apt-get. dpkg-query, apt-get
# and sudo are stand-ins on PATH; as root, the script runs as the user nobody, from a copy
# that nobody can reach wherever the checkout lies (/root and other private folders are
# closed to others).
set -euo pipefail
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
chmod 755 "$work"
script=$work/install-packages.sh
cp "$1" "$script"
chmod 644 "$script"
bin=$work/bin
mkdir "$bin"
# Only what the script needs, so that no real sudo is found.
for tool in bash env id grep; do ln -s "$(command -v "$tool")" "$bin/$tool"; done
# Installed: the packages listed in $work/installed.
echo present > "$work/installed"
cat > "$bin/dpkg-query" << STUB
#!/bin/sh
if grep -qxF "\$3" "$work/installed"; then printf 'install ok installed'; fi
STUB
cat > "$bin/apt-get" << STUB
#!/bin/sh
echo "apt-get \$*" >> "$work/apt-get-called"
STUB
chmod 755 "$bin/dpkg-query" "$bin/apt-get"

as_user=()
if [ "$(id -u)" -eq 0 ]; then
    as_user=("$(command -v setpriv)" --reuid=65534 --regid=65534 --clear-groups)
    if ! "${as_user[@]}" test -r "$script"; then
        echo "skipped: the user nobody cannot reach $work (is TMPDIR closed to others?)" >&2
        exit 77
    fi
fi
status=0
check() {  # description, expected status, lines expected in standard error (none: no line)
    local out err code=0 line missing_line=
    out=$(PATH=$bin "${as_user[@]}" "$(command -v bash)" "$script" present one two 2> "$work/stderr") || code=$?
    err=$(cat "$work/stderr")
    for line in "${@:3}"; do grep -qxF "$line" <<< "$err" || missing_line=$line; done
    if [ "$code" -ne "$2" ] || [ -n "$missing_line" ] || [ -e "$work/apt-get-called" ]; then
        echo "FAIL: $1: exit $code, stdout: $out, stderr:"$'\n'"$err" >&2
        [ -e "$work/apt-get-called" ] && echo "apt-get was called: $(cat "$work/apt-get-called")" >&2
        status=1
    else
        echo "ok: $1"
    fi
    rm -f "$work/apt-get-called"
}
# A machine with empty package lists needs them first.
command_line='    apt-get update && apt-get install --no-install-recommends one two'
check "no sudo at all" 1 "$command_line"
# sudo's own reason stays in sight: refused, or no terminal to ask the password on.
for reason in "sudo: you are not in the sudoers file" "sudo: a terminal is required to read the password"; do
    printf '#!/bin/sh\necho "%s" >&2\nexit 1\n' "$reason" > "$bin/sudo"
    chmod 755 "$bin/sudo"
    check "sudo says: $reason" 1 "$command_line" "$reason"
done
printf '%s\n' one two >> "$work/installed"
check "nothing missing: nothing to ask" 0
exit "$status"
