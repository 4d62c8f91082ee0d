#!/usr/bin/env bash
# Configures (once) and builds the workshop into build/; the program folder is build/bin/.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${K52_BUILD_DIR:-$root/build}"

if [[ ! -f "$build/build.ninja" ]]; then
    cmake -S "$root" -B "$build" -G Ninja ${K52_CMAKE_ARGS:-} >/dev/null
fi
cmake --build "$build"
