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
