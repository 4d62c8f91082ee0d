#!/usr/bin/env bash
# The thread sanitizer over the code whose threads meet: the link, the connection and its
# monitor thread, the communication module, the loader, the plug-in libraries and their
# list, the message entry that workers send to the window through, and on the window's
# side the controller commands, the monitoring and their journeys. Builds only those test
# programs into build-thread/ (the project's own code is instrumented;
# cmake/ThreadSanitizerDefaults.cpp holds the settings and the suppressions) and runs
# their tests through CTest; a data race fails the test that meets it.
# Arguments go to ctest. Run by hand, never by CI; K52_JOBS (3 by default) bounds both the
# compilers and the test programs that run at once, as a shared machine asks.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
export K52_SANITIZE=thread
jobs="${K52_JOBS:-3}"
export CMAKE_BUILD_PARALLEL_LEVEL="$jobs"
build="$("$root/scripts/build-dir.sh")"
"$root/scripts/build.sh" link_tests connexion_tests monitoring_tests k7dc47_comm_tests loader_tests dll_tests \
    platform_ui_tests ihm_project_tests ihm_journey_tests

export QT_QPA_PLATFORM=offscreen
run() {
    ctest --test-dir "$build/$1" --output-on-failure --timeout 600 -j "$jobs" "${@:2}"
}
status=0
for folder in link/tests Source/connexion/tests platform/modules/K7dc43_Monitoring/tests \
    platform/modules/K7dc47_Comm/tests loader/tests Source/dll/tests platform/ui/tests; do
    run "$folder" "$@" || status=1
done
# The window's programs: only the cases whose workers meet the window: the controller
# commands and their journeys, the link, the monitor thread, cancelled waits, the scenario
# replay and the plug-in libraries' programs.
window_cases='Controller|Monitor|LoopWatchdog|Connected|Communication|RunControl|Link|Cancel|ScenarioReplay|PluginPrograms'
for folder in Source/ihm/project/tests Source/ihm/tests/journeys; do
    run "$folder" -R "$window_cases" "$@" || status=1
done
exit "$status"
