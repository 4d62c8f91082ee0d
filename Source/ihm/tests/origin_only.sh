#!/usr/bin/env bash
# Checks that every program and library under FOLDER finds the libraries it
# links through $ORIGIN only: a run path naming any other folder (the build
# folder above all) ties the folder to the machine that built it.
# Usage: origin_only.sh FOLDER
set -u
folder="$1"
bad=0
elves=0
while IFS= read -r -d '' file; do
    [[ "$(head -c 4 "$file" | od -An -c | tr -d ' ')" == '177ELF' ]] || continue
    elves=$((elves + 1))
    # Lines like: 0x...1d (RUNPATH)  Library runpath: [$ORIGIN:/somewhere]
    paths="$(readelf -d "$file" | sed -n 's/.*(R\(UN\)\{0,1\}PATH).*\[\(.*\)\]$/\2/p')"
    IFS=: read -r -a entries <<<"$paths"
    for entry in "${entries[@]}"; do
        if [[ "$entry" != '$ORIGIN' && "$entry" != '$ORIGIN/'* ]]; then
            echo "${file#"$folder"/} looks for libraries in ${entry:-the current folder (an empty entry)}" >&2
            bad=1
        fi
    done
done < <(find "$folder" -type f -print0)
if ((elves == 0)); then
    echo "no program or library under $folder" >&2
    exit 1
fi
exit "$bad"
