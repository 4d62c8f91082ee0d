#!/usr/bin/env bash
# Installs the built workshop into PREFIX (emptied first) as `cmake --install`
# does for a user, under the most careless umask: what lands there must still
# be writable by nobody but its owner.
# Usage: install_into.sh BUILD_FOLDER PREFIX
set -eu
build="$1"
prefix="$2"
rm -rf "$prefix"
umask 000
cmake --install "$build" --prefix "$prefix" >/dev/null
