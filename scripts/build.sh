#!/usr/bin/env bash
# Configures (once) and builds the workshop into build/; the program folder is build/bin/.
# With target names (k52_program: the program folder alone), builds only those.
# K52_SANITIZE=1 builds into build-sanitize/ with the address and undefined-behaviour
# sanitizers, K52_SANITIZE=thread into build-thread/ with the thread sanitizer;
# K52_BUILD_DIR and K52_CMAKE_ARGS choose another folder or extra options.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$("$root/scripts/build-dir.sh")"

cmake_args=(${K52_CMAKE_ARGS:-})
case "${K52_SANITIZE:-0}" in
    1) cmake_args+=(-DK52_SANITIZE=ON) ;;
    thread) cmake_args+=(-DK52_SANITIZE_THREAD=ON) ;;
esac

if [[ ! -f "$build/build.ninja" ]]; then
    cmake -S "$root" -B "$build" -G Ninja "${cmake_args[@]}" >/dev/null
fi
targets=()
(($# > 0)) && targets=(--target "$@")
cmake --build "$build" "${targets[@]}"
