#!/usr/bin/env bash
# The automation service end to end, on a session bus of its own: Ostrane
# started with -INSTRU owns the bus name and writes its activation file and
# "-INSTRU"; closeSoftware answers (0,) and the program ends with status 0,
# leaving the name; the unregister switch removes the file and writes "No";
# with the file in place a call starts the program through the bus.
# Usage: ostrane_automation.sh PATH_TO_OSTRANE
set -u
# The bus reads its activation folders when it starts: the user's data folder
# is set (and made) before the private bus, with what an activated program needs.
if [[ -z "${K52_AUTOMATION_BUS:-}" ]]; then
    work="$(mktemp -d /tmp/ostrane-automation.XXXXXX)"
    mkdir -p "$work/home" "$work/data/dbus-1/services" "$work/config" "$work/cache"
    env QT_QPA_PLATFORM=offscreen K52_AUTOMATION_BUS="$work" HOME="$work/home" XDG_DATA_HOME="$work/data" XDG_CONFIG_HOME="$work/config" \
        XDG_CACHE_HOME="$work/cache" \
        dbus-run-session -- "$0" "$@"
    status=$?
    rm -rf "$work"
    exit $status
fi
program="$(readlink -f "$1")"

pids=()
trap 'for pid in "${pids[@]}"; do kill -KILL "$pid" 2>/dev/null; done' EXIT
service="$XDG_DATA_HOME/dbus-1/services/OstraneLib.InstruComServeur.service"

fail() { echo "$*" >&2; exit 1; }
call() {
    gdbus call --session --dest OstraneLib.InstruComServeur --object-path /InstruComServeur \
        --method "OstraneLib.IInstruComServeur.$1" "${@:2}"
}
owned() {
    gdbus call --session --dest org.freedesktop.DBus --object-path /org/freedesktop/DBus \
        --method org.freedesktop.DBus.NameHasOwner OstraneLib.InstruComServeur | grep -q true
}
# The automation value of the settings, written when the program ends.
profile() {
    cat "$XDG_CONFIG_HOME"/*/*/*.ini 2>/dev/null |
        awk '/^\[/ { inside = ($0 == "[Instru_Ostrane]"); next } inside && /^value=/ { print }'
}
# Polls the state of a program starting up or ending (at most 20 s).
await() {
    for ((i = 0; i < 400; i++)); do
        "$@" && return 0
        sleep 0.05
    done
    return 1
}
ended() { ! kill -0 "$1" 2>/dev/null; }

"$program" -INSTRU &
pid=$!
pids+=("$pid")
await owned || fail "Ostrane -INSTRU never owned OstraneLib.InstruComServeur"
[[ -f "$service" ]] || fail "no activation file"
grep -qx "Exec=\"$program\" -Embedding" "$service" || fail "activation file: $(cat "$service")"
[[ "$(stat -c %a "$service")" == 600 ]] || fail "activation file not user-only"
gdbus introspect --session --dest OstraneLib.InstruComServeur --object-path /InstruComServeur |
    grep -q 'getValueCnx(' || fail "introspection without the methods"

answer="$(call closeSoftware)" || fail "closeSoftware failed"
[[ "$answer" == "(0,)" ]] || fail "closeSoftware answered $answer"
await ended "$pid" || fail "Ostrane did not end after closeSoftware"
wait "$pid"
status=$?
((status == 0)) || fail "Ostrane ended with $status"
owned && fail "the name outlived the program"
[[ "$(profile)" == "value=-INSTRU" ]] || fail "profile value: $(profile)"

# A client's call starts the program through the activation file.
answer="$(call getValueCnx LEVEL)" || fail "the activated program did not answer"
[[ "$answer" == "(1, 0, -2)" ]] || fail "getValueCnx answered $answer"
call closeSoftware >/dev/null || fail "closeSoftware of the activated program failed"
await bash -c '! gdbus call --session --dest org.freedesktop.DBus --object-path /org/freedesktop/DBus --method org.freedesktop.DBus.NameHasOwner OstraneLib.InstruComServeur | grep -q true' ||
    fail "the activated program kept the name"

"$program" -Unregserver &
pid=$!
pids+=("$pid")
await bash -c "[[ ! -e '$service' ]]" || fail "the unregister switch left the activation file"
kill -TERM "$pid"
await ended "$pid" || fail "Ostrane -Unregserver did not close"
[[ "$(profile)" == "value=No" ]] || fail "the unregister switch wrote $(profile)"
exit 0
