# Shared by the scripts: where the build lives and how the compiler cache is set up.
repo_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build_dir=${TAVRIK_BUILD_DIR:-$repo_root/build}
export CCACHE_BASEDIR=$repo_root
export CCACHE_COMPILERCHECK=content
# Worktrees and fresh clones in other folders share the cache; the build folder is not part of the key.
export CCACHE_NOHASHDIR=1
export CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime

configure_and_build() {
    cmake -S "$repo_root" -B "$build_dir" -G Ninja "$@" >/dev/null
    cmake --build "$build_dir" --parallel "$(nproc)"
}

# Whether the session bus has a secret service (a keyring) on it.
has_secret_service() {
    [ -n "${DBUS_SESSION_BUS_ADDRESS:-}" ] || return 1
    dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
        org.freedesktop.DBus.NameHasOwner string:org.freedesktop.secrets 2>/dev/null | grep -q "boolean true"
}

# Starts gnome-keyring's secret service on the session bus and waits for it (10 s at most). An empty line
# as the password: the login keyring is made (or opened) with an empty password and left open.
start_unlocked_keyring() {
    eval "$(printf '\n' | gnome-keyring-daemon --unlock --components=secrets)"
    export GNOME_KEYRING_CONTROL
    for _ in $(seq 100); do has_secret_service && return 0; sleep 0.1; done
    echo "no secret service could be started on the session bus" >&2
    return 1
}
