#!/usr/bin/env bash
# Runs a program beside an unlocked keyring of its own, on the session bus it was started under
# (dbus-run-session), in a home folder of its own.
set -euo pipefail
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
export HOME="$home" XDG_DATA_HOME="$home/data" XDG_CONFIG_HOME="$home/config" XDG_CACHE_HOME="$home/cache"
mkdir -p "$XDG_DATA_HOME" "$XDG_CONFIG_HOME" "$XDG_CACHE_HOME"
# An empty line as the password: the login keyring is made with an empty password and left open.
eval "$(printf '\n' | gnome-keyring-daemon --unlock --components=secrets)"
for _ in $(seq 100); do
    dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
        org.freedesktop.DBus.NameHasOwner string:org.freedesktop.secrets 2>/dev/null | grep -q "boolean true" && break
    sleep 0.1
done
"$@"
