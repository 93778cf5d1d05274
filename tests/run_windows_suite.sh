#!/bin/bash
# Runs the end-to-end suite against the 32-bit Windows objmap.exe under Wine.
#
#   tests/run_windows_suite.sh [LINUX_BUILD_DIR [GTEST_ARGUMENTS...]]
#
# Cross-builds objmap.exe, objmap-preview.exe and objmap-reverse.exe into build-windows through
# cmake/toolchain-mingw-i686.cmake, starts one persistent wineserver for a Wine
# prefix inside build-windows, and runs the end-to-end test binary of the Linux
# build (default "build") with them as the programs under test, leaving out the
# PosixOnly suites that Wine can't show; the preview's pictures must equal
# those of the Linux build's objmap-preview byte for byte.
# Exits 0 with "Windows suite skipped: ..." when mingw-w64 or Wine is missing,
# otherwise with the test binary's status.
set -u

linux_build=${1:-build}
[ $# -gt 0 ] && shift

skip() {
    echo "Windows suite skipped: $1"
    exit 0
}
fail() {
    echo "Windows suite: $1" >&2
    exit 2
}

command -v i686-w64-mingw32-g++-win32 >/dev/null 2>&1 || command -v i686-w64-mingw32-g++ >/dev/null 2>&1 ||
    skip "i686-w64-mingw32-g++ not found (Debian package g++-mingw-w64-i686-win32)"
command -v wine >/dev/null 2>&1 || skip "wine not found (Debian packages wine and wine32)"
command -v wineserver >/dev/null 2>&1 || skip "wineserver not found (Debian packages wine and wine32)"

source_dir=$(cd "$(dirname "$0")/.." && pwd)
windows_build=$source_dir/build-windows
case $linux_build in
    /*) ;;
    *) linux_build=$PWD/$linux_build ;;
esac

# The Linux build holds the test binary; bring it up to date when it's a CMake build.
if [ -f "$linux_build/CMakeCache.txt" ]; then
    cmake --build "$linux_build" --target objmap_end_to_end_test objmap-preview ||
        fail "building objmap_end_to_end_test in $linux_build failed"
fi
test_binary=
for candidate in "$linux_build/tests/objmap_end_to_end_test" "$linux_build/objmap_end_to_end_test"; do
    if [ -x "$candidate" ]; then
        test_binary=$candidate
        break
    fi
done
[ -n "$test_binary" ] || fail "no objmap_end_to_end_test in $linux_build (configure and build it first)"

cmake -S "$source_dir" -B "$windows_build" \
    -DCMAKE_TOOLCHAIN_FILE="$source_dir/cmake/toolchain-mingw-i686.cmake" \
    -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >/dev/null ||
    fail "configuring the cross-build in $windows_build failed"
cmake --build "$windows_build" --target objmap objmap-preview objmap-reverse || fail "cross-building objmap.exe failed"
executable=$windows_build/objmap.exe
preview=$windows_build/objmap-preview.exe
[ -f "$executable" ] || fail "no $executable after the cross-build"
[ -f "$preview" ] || fail "no $preview after the cross-build"
reverse=$windows_build/objmap-reverse.exe
[ -f "$reverse" ] || fail "no $reverse after the cross-build"
linux_preview=
for candidate in "$linux_build/objmap-preview" "$(dirname "$test_binary")/../objmap-preview"; do
    if [ -x "$candidate" ]; then
        linux_preview=$candidate
        break
    fi
done
[ -n "$linux_preview" ] || fail "no objmap-preview in $linux_build to compare the pictures with"

# A prefix of our own, quiet, with no window system and no offer to install
# Mono or Gecko; its first start takes seconds, so it's made once and kept.
# The prefix is 32-bit: that runs objmap.exe under wine32 alone and under
# wine64 beside it, and stays good when wine64 comes or goes. WINEARCH is set
# for the server and every wine call alike: a server started without it where
# wine64 is installed makes a new prefix 64-bit, and wineboot then refuses it.
export WINEPREFIX=$windows_build/wine-prefix
export WINEARCH=win32
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree=;mshtml="
unset DISPLAY WAYLAND_DISPLAY
# A prefix left unfinished, or made 64-bit before, is made again.
if ! grep -qsx '#arch=win32' "$WINEPREFIX/system.reg"; then
    rm -rf "$WINEPREFIX"
fi
mkdir -p "$WINEPREFIX"

# One server for the whole suite, so no run pays for a cold start. When a server
# already runs for this prefix it is not ours: use it and leave it running.
if wineserver -p 2>/dev/null; then
    trap 'wineserver -k 2>/dev/null' EXIT
fi
if [ ! -f "$WINEPREFIX/system.reg" ]; then
    echo "Windows suite: creating the Wine prefix $WINEPREFIX"
    wineboot --init >"$windows_build/wineboot.log" 2>&1 ||
        fail "creating the Wine prefix failed (see $windows_build/wineboot.log)"
fi
# One run before the suite, so the first test sees a run like every other.
wine cmd /c exit >/dev/null 2>&1

OBJMAP_EXECUTABLE=$executable OBJMAP_PREVIEW_EXECUTABLE=$preview OBJMAP_PREVIEW_REFERENCE=$linux_preview \
    OBJMAP_REVERSE_EXECUTABLE=$reverse \
    OBJMAP_LAUNCHER=wine "$test_binary" --gtest_filter='-PosixOnly*' "$@"
status=$?
exit $status
