#!/usr/bin/env bash
# Copies the program folder (the entries listed in MANIFEST, one a line) to a
# new place and runs the copy with the build and source folders out of reach:
# it must start, load and start every back-end module (start-up ends at the
# first that fails) and carry out a batch task.
# Usage: program_folder_copy.sh PROGRAM_FOLDER MANIFEST FOLDER_TO_HIDE...
set -u
program_dir="$1"
manifest="$2"
shift 2
hidden=("$@")
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

fail() {
    echo "$1" >&2
    exit 1
}

for folder in "${hidden[@]}"; do
    [[ "$work/" != "$folder/"* ]] || fail "the temporary folder $work lies in $folder, which the test hides"
done

# A space in the new place's name: the copy must not care where it is.
copy="$work/Ostrane copy"
while IFS= read -r entry; do
    [[ -n "$entry" ]] || continue
    [[ -e "$program_dir/$entry" ]] || fail "the program folder lacks $entry (build k52_program first)"
    mkdir -p "$copy/$(dirname "$entry")"
    cp -a "$program_dir/$entry" "$copy/$entry"
done <"$manifest"

"$here/origin_only.sh" "$copy" || fail "the copied program folder looks for libraries outside itself"

mkdir -p "$work/run" "$work/config" "$work/data"
cd "$work/run" || exit 1
command=(timeout 120 env -u K52_PROGRAM_DIR QT_QPA_PLATFORM=offscreen XDG_CONFIG_HOME="$work/config"
    XDG_DATA_HOME="$work/data" "$copy/Ostrane" -f x -o "$work/run/log.txt")

# In a mount namespace of its own, an empty folder covers each hidden one; where
# the system allows no such namespace, the loader's own account of the folders
# it searched must not name them.
if unshare --mount --map-root-user true 2>/dev/null; then
    unshare --mount --map-root-user bash -c '
        count="$1"
        shift
        for ((i = 0; i < count; i++)); do
            mount -t tmpfs -o size=1m,mode=0755 k52-hidden "$1" || exit 99
            shift
        done
        exec "$@"' hide "${#hidden[@]}" "${hidden[@]}" "${command[@]}" >"$work/out.txt" 2>&1
    status=$?
    ((status != 99)) || fail "could not cover the build folder"
else
    echo "no mount namespace here: checking the loader's search paths instead" >&2
    LD_DEBUG=libs LD_DEBUG_OUTPUT="$work/loader" "${command[@]}" >"$work/out.txt" 2>&1
    status=$?
    for folder in "${hidden[@]}"; do
        if grep -h -e "search path=.*$folder" -e "trying file=$folder" "$work"/loader.* >&2; then
            fail "the copy looked for libraries in $folder"
        fi
    done
fi
((status == 0)) || fail "the copy's batch task ended with status $status: $(cat "$work/out.txt")"
grep -qx -e "==> Exécution terminée avec succès." -e "==> Task completed successfully." log.txt 2>/dev/null ||
    fail "the copy's batch task logged no success: $(cat log.txt 2>/dev/null)"
echo "the copied program folder started its modules and ran a batch task"
