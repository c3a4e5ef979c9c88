#!/usr/bin/env bash
# check_install_without_root.sh from a copy of the checkout inside a folder that no one else
# may enter (drwx------, as /root or a private home), run by that folder's owner: ourselves,
# and, as root, the ordinary user nobody too. Tests must pass wherever the project lies.
set -euo pipefail
source_dir=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
chmod 755 "$work"
status=0
check_as() {  # user id
    local uid=$1 as_user=() private=$work/private-$1
    mkdir -m 700 "$private"
    mkdir -p "$private/mazeko/scripts" "$private/mazeko/tests/scripts"
    cp "$source_dir/scripts/install-packages.sh" "$private/mazeko/scripts/"
    cp "$source_dir/tests/scripts/check_install_without_root.sh" "$private/mazeko/tests/scripts/"
    if [ "$uid" -ne "$(id -u)" ]; then
        # A folder for its own temporary files, wherever TMPDIR points.
        mkdir -m 700 "$work/tmp"
        chown -R "$uid:$uid" "$private" "$work/tmp"
        as_user=(env TMPDIR="$work/tmp" setpriv --reuid="$uid" --regid="$uid" --clear-groups)
    fi
    if "${as_user[@]}" bash "$private/mazeko/tests/scripts/check_install_without_root.sh" \
            "$private/mazeko/scripts/install-packages.sh"; then
        echo "ok: a checkout in a private folder, run by user $uid"
    else
        echo "FAIL: a checkout in a private folder, run by user $uid" >&2
        status=1
    fi
}
check_as "$(id -u)"
if [ "$(id -u)" -eq 0 ]; then check_as 65534; fi
exit "$status"
