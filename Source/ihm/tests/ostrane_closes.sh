#!/usr/bin/env bash
# Starts Ostrane headless, asks it to end as a session does (SIGTERM) and checks
# that it closes its window and exits with status 0 within a few seconds.
# Usage: ostrane_closes.sh PATH_TO_OSTRANE
set -u
program="$(realpath "$1")"
export QT_QPA_PLATFORM=offscreen
# The user's own folders stay untouched: the program writes its settings at exit.
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/home" "$work/config" "$work/data" "$work/cache"
export HOME="$work/home" XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data" XDG_CACHE_HOME="$work/cache"

"$program" &
pid=$!

running() { kill -0 "$pid" 2>/dev/null; }

# Ready once it catches SIGTERM itself: bit 14 (signal 15) of its caught-signal
# mask, read once the shell's child runs the program (before, the mask is the
# shell's, whose handlers the program does not keep).
ready=0
for ((i = 0; i < 200; i++)); do
    caught=""
    [[ "$(readlink "/proc/$pid/exe" 2>/dev/null)" == "$program" ]] &&
        caught="$(awk '/^SigCgt:/ { print $2 }' "/proc/$pid/status" 2>/dev/null)"
    if [[ -n "$caught" ]] && (((16#$caught >> 14) & 1)); then
        ready=1
        break
    fi
    running || break
    sleep 0.05
done
if ((!ready)); then
    echo "Ostrane never got ready to be told to close" >&2
    running && kill -KILL "$pid"
    exit 1
fi

kill -TERM "$pid"
for ((i = 0; i < 200; i++)); do
    running || break
    sleep 0.05
done
if running; then
    echo "Ostrane did not close within 10 s of SIGTERM" >&2
    kill -KILL "$pid"
    exit 1
fi
wait "$pid"
status=$?
if ((status != 0)); then
    echo "Ostrane exited with status $status" >&2
    exit 1
fi
echo "Ostrane closed cleanly"
