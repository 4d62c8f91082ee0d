#!/usr/bin/env bash
# Builds the fuzz targets with clang in build-fuzz/, writes their seeds with
# the workshop's own writers, and runs every target for [seconds] (60 by
# default) each, stopping at the first crash; the crashing input is saved in
# build-fuzz/fuzz-findings/<target>/ (the targets' own standard output, such as
# a reader's diagnostic lines, is dropped). Usage: scripts/fuzz.sh [seconds [target...]]
# (every target when none is named).
set -euo pipefail
seconds="${1:-60}"
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${K52_FUZZ_BUILD:-$root/build-fuzz}"
jobs="${K52_FUZZ_JOBS:-3}"

# Not in scripts/debian-packages.txt: the plain build and CI need neither.
if ! command -v clang++ >/dev/null; then
    echo "fuzz.sh needs clang and its libFuzzer runtime (Debian: clang, libclang-rt-dev)" >&2
    exit 2
fi
# The XML parser's source, of the installed version, from the Debian archive
# the machine already uses, so that the fuzz build instruments it too. apt
# works in a state folder of its own here: the system's lists stay as they are.
fetch_pugixml_source() {
    local version folder state sources
    version="$(dpkg-query -W -f='${source:Version}' libpugixml-dev)"
    folder="$build/pugixml-source/$version"
    if [[ -f "$folder/src/pugixml.cpp" ]]; then
        echo "$folder"
        return
    fi
    state="$build/pugixml-source/apt"
    sources="$state/sources"
    rm -rf "$state" "$folder"
    mkdir -p "$state/lists/partial" "$sources" "$folder"
    # The binary package sources of the system, as source package sources.
    for file in /etc/apt/sources.list.d/*.sources; do
        [[ -f "$file" ]] && sed 's/^Types:.*/Types: deb-src/' "$file" >"$sources/$(basename "$file")"
    done
    if [[ -f /etc/apt/sources.list ]]; then
        sed -n 's/^deb /deb-src /p' /etc/apt/sources.list >"$sources/system.list"
    fi
    local apt=(apt-get -q -o Dir::Etc::SourceList=/dev/null -o Dir::Etc::SourceParts="$sources"
        -o Dir::State::Lists="$state/lists")
    "${apt[@]}" update >&2
    (cd "$state" && "${apt[@]}" source "pugixml=$version" >&2)
    cp -r "$state"/pugixml-*/. "$folder/"
    rm -rf "$state"
    echo "$folder"
}
pugixml_source="$(fetch_pugixml_source)"

CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DK52_FUZZ=ON -DBUILD_TESTING=OFF \
    -DK52_PUGIXML_SOURCE="$pugixml_source" >/dev/null
cmake --build "$build" -j"$jobs" --target fuzz_all

bin="$build/bin"
corpus="$build/fuzz-corpus"
findings="$build/fuzz-findings"
rm -rf "$build/fuzz-seeds"
"$bin/fuzz_seeds" "$build/fuzz-seeds"

targets=("${@:2}")
if ((${#targets[@]} == 0)); then
    targets=(fuzz_ini_file fuzz_link_frame fuzz_trace_xml fuzz_label_file fuzz_object_loader
        fuzz_discovery_datagram fuzz_catalogue fuzz_binaries fuzz_project_file
        fuzz_macro_package fuzz_firmware_package fuzz_scenario_commands fuzz_clipboard_header
        fuzz_wizard_body fuzz_session_files)
fi
for target in "${targets[@]}"; do
    mkdir -p "$corpus/$target" "$findings/$target"
    echo "== $target: ${seconds}s"
    if ! "$bin/$target" -max_total_time="$seconds" -print_final_stats=1 \
        -artifact_prefix="$findings/$target/" "$corpus/$target" "$build/fuzz-seeds/$target" \
        >/dev/null 2>"$findings/$target/log.txt"; then
        tail -n 40 "$findings/$target/log.txt"
        echo "== $target crashed: the input is in $findings/$target/" >&2
        exit 1
    fi
    grep -E "DONE|stat::number_of_executed_units|Done [0-9]+ runs" "$findings/$target/log.txt" | tail -n 3
done
