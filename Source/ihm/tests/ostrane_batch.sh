#!/usr/bin/env bash
# Runs Ostrane's batch tasks headless as a user would from a terminal: a
# firmware task logged to a file ends with status 0 and its log lines; with
# a status file as well, the controller report goes to that file alone; a
# compilation of a missing project ends with status 1.
# Usage: ostrane_batch.sh PATH_TO_OSTRANE
set -u
program="$(realpath "$1")"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
# The user's own folders stay untouched.
mkdir -p "$work/home" "$work/cache"
export QT_QPA_PLATFORM=offscreen HOME="$work/home" XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data" \
    XDG_CACHE_HOME="$work/cache"
# The compilation writes "Erreur.txt" in the current folder: keep it out of the caller's.
cd "$work" || exit 1

fail() {
    echo "$1" >&2
    exit 1
}

timeout 120 "$program" -f x -o "$work/out.txt" >/dev/null 2>&1
status=$?
((status == 0)) || fail "-f x -o out.txt ended with status $status"
[[ -f "$work/out.txt" ]] || fail "-o out.txt wrote no log"
log="$(cat "$work/out.txt")"
[[ "$(head -n 1 <<<"$log")" == "------" ]] || fail "the log does not start with the task header: $log"
# One language throughout, the workshop's: French, or English where the system's is.
if grep -qx "Firmware update for K7 controller : x" <<<"$log"; then
    grep -qx "Updating the controller." <<<"$log" || fail "no English title in: $log"
    grep -qx "==> Task completed successfully." <<<"$log" || fail "no English success line in: $log"
else
    grep -qx "Mise à jour du firmware pour contrôleur K7 : x" <<<"$log" || fail "no firmware line in: $log"
    grep -qx "Mise a jour du contrôleur." <<<"$log" || fail "no French title in: $log"
    grep -qx "==> Exécution terminée avec succès." <<<"$log" || fail "no success line in: $log"
fi
[[ "$(stat -c %a "$work/out.txt")" == "600" ]] || fail "the log is readable by others"

# The report of -s has its own file; the log of -o ends before it. The
# controller's serial port leads to no device, so the report ends at once
# whatever ports this machine has.
mkdir -p "$work/config"
printf '[SerialPorts]\nCOM1=%s/no-tty\n' "$work" >"$work/config/K52Comm.ini"
timeout 120 "$program" -f x -o "$work/log.txt" -s "$work/status.txt" >/dev/null 2>&1
status=$?
((status == 1)) || fail "-f x -o log.txt -s status.txt without a controller ended with status $status"
[[ -f "$work/status.txt" ]] || fail "-s status.txt wrote no report"
log="$(cat "$work/log.txt")"
report="$(cat "$work/status.txt")"
grep -qx -e "Mise à jour du firmware pour contrôleur K7 : x" -e "Firmware update for K7 controller : x" <<<"$log" ||
    fail "no firmware line in the log: $log"
for line in "Lecture des informations contrôleur." "Reading the controller information." "Demande Status" "Status request"; do
    ! grep -qxF "$line" <<<"$log" || fail "the log of -o holds the report's line \"$line\": $log"
done
[[ "$(head -n 1 <<<"$report")" == "------" ]] || fail "the report does not start with its task header: $report"
grep -qx -e "Lecture des informations contrôleur." -e "Reading the controller information." <<<"$report" ||
    fail "no report title in the status file: $report"
grep -qx -e "Demande Status" -e "Status request" <<<"$report" || fail "no status request in the status file: $report"

timeout 120 "$program" -c "$work/missing.pk7" >/dev/null 2>&1
status=$?
((status == 1)) || fail "-c of a missing project ended with status $status"
exit 0
