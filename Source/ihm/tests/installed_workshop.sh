#!/usr/bin/env bash
# Checks one side of a workshop installed into PREFIX by install_into.sh.
#   tree:    nothing writable by group or others; every program and module
#            finds its libraries through $ORIGIN only
#   desktop: the menu entry passes desktop-file-validate; its launcher, icon
#            and file type are installed
#   mime:    the project file type is well-formed XML and the desktop's
#            database gives "*.pk7" that type, with its icon, opened by the entry
# Usage: installed_workshop.sh PREFIX PROGRAM_FOLDER tree|desktop|mime
set -u
prefix="$1"
program="$2"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
entry="$prefix/share/applications/ostrane.desktop"
types="$prefix/share/mime/packages/k52-workshop.xml"
icons="$prefix/share/icons/hicolor/scalable"

fail() {
    echo "$1" >&2
    exit 1
}

key() { sed -n "s/^$1=//p" "$entry"; }

case "$3" in
tree)
    [[ -x "$program/Ostrane" ]] || fail "no program in $program"
    writable="$(find "$prefix" ! -type l -perm /022)"
    [[ -z "$writable" ]] || fail "writable by group or others: $writable"
    "$here/origin_only.sh" "$program" || fail "the installed program folder looks for libraries outside itself"
    ;;
desktop)
    desktop-file-validate "$entry" || fail "desktop-file-validate refuses $entry"
    read -r launcher _ <<<"$(key Exec)"
    [[ -x "$prefix/bin/$launcher" ]] || fail "the entry starts $launcher, which is not in $prefix/bin"
    [[ "$(readlink -f "$prefix/bin/$launcher")" == "$(readlink -f "$program/Ostrane")" ]] ||
        fail "$launcher is not the installed program"
    [[ -f "$icons/apps/$(key Icon).svg" ]] || fail "no icon $(key Icon) in the hicolor theme"
    [[ "$(key Categories)" == "Development;Electronics;Engineering;" ]] || fail "categories: $(key Categories)"
    ;;
mime)
    xmllint --noout "$types" || fail "$types is not well-formed XML"
    xmllint --noout "$icons/mimetypes/"*.svg "$icons/apps/"*.svg || fail "an icon is not well-formed XML"
    type="$(xmllint --xpath 'string(//*[local-name()="mime-type"]/@type)' "$types")"
    grep -q ":$type:\*\.pk7$" "$prefix/share/mime/globs2" || fail "the database does not give *.pk7 the type $type"
    icon="$(sed -n "s|^$type:||p" "$prefix/share/mime/icons")"
    [[ -f "$icons/mimetypes/$icon.svg" ]] || fail "no icon $icon for $type"
    grep -qx "MimeType=$type;" "$entry" || fail "the desktop entry does not open $type"
    grep -qx "$type=ostrane.desktop;" "$prefix/share/applications/mimeinfo.cache" ||
        fail "the desktop's cache does not open $type with the workshop"
    ;;
*)
    fail "unknown check $3"
    ;;
esac
