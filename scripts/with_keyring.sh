#!/usr/bin/env bash
# Runs a program beside an unlocked keyring of its own, on the session bus it was started under
# (dbus-run-session), in a home folder of its own.
set -euo pipefail
source "$(dirname "$0")/env.sh"
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
export HOME="$home" XDG_DATA_HOME="$home/data" XDG_CONFIG_HOME="$home/config" XDG_CACHE_HOME="$home/cache"
mkdir -p "$XDG_DATA_HOME" "$XDG_CONFIG_HOME" "$XDG_CACHE_HOME"
start_unlocked_keyring
"$@"
