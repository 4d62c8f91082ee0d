#!/usr/bin/env bash
# Prints the build folder that ./run, ./test and scripts/build.sh use.
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
if [[ -n "${K52_BUILD_DIR:-}" ]]; then
    echo "$K52_BUILD_DIR"
elif [[ "${K52_SANITIZE:-0}" == 1 ]]; then
    echo "$root/build-sanitize"
elif [[ "${K52_SANITIZE:-0}" == thread ]]; then
    echo "$root/build-thread"
else
    echo "$root/build"
fi
