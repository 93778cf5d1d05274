#!/bin/bash
# Checks what the install rules give and the packages made from them.
#
#   tests/check_packages.sh install [LINUX_BUILD_DIR]   cmake --install: bin/objmap, which converts the example
#   tests/check_packages.sh deb [LINUX_BUILD_DIR]       cpack -G DEB: the package's fields, files and its objmap
#   tests/check_packages.sh zip                         the Windows archive: its three files, named with the version
#
# The Linux build (default "build") must be configured and built. "deb" and
# "zip" exit 0 with "... skipped: why" when their tools are missing.
set -u

check=${1:?usage: tests/check_packages.sh install|deb|zip [LINUX_BUILD_DIR]}
linux_build=${2:-build}
source_dir=$(cd "$(dirname "$0")/.." && pwd)
case $linux_build in
    /*) ;;
    *) linux_build=$PWD/$linux_build ;;
esac
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fail() {
    echo "$check check: $1" >&2
    exit 1
}

# The version project() gives, as the build's cache holds it.
project_version() {
    sed -n 's/^CMAKE_PROJECT_VERSION:[A-Z]*=//p' "$1/CMakeCache.txt"
}

# The files under a directory, one relative path a line, sorted.
list_files() {
    (cd "$1" && find . -type f | sed 's|^\./||' | LC_ALL=C sort)
}

# Runs the given objmap on the example map in a fresh directory: status 0 and
# the expected map.txt.
expect_converts_example() {
    local program=$1
    local run_directory
    run_directory=$(mktemp -d "$work/run.XXXXXX")
    cp "$source_dir/examples/map.obj" "$run_directory/" || fail "copying the example failed"
    (cd "$run_directory" && "$program" </dev/null >/dev/null) || fail "$program on the example ended with status $?"
    cmp "$run_directory/map.txt" "$source_dir/examples/expected-map.txt" ||
        fail "$program wrote a map.txt unlike examples/expected-map.txt"
}

# Notepad's line ends: every line ended by CR LF, no other CR or LF.
expect_crlf_only() {
    local file=$1 line_feeds
    line_feeds=$(tr -cd '\n' <"$file" | wc -c)
    [ "$line_feeds" -gt 0 ] && [ "$(tail -c 1 "$file")" = "" ] &&
        [ "$(tr -cd '\r' <"$file" | wc -c)" = "$line_feeds" ] &&
        [ "$(grep -c $'\r$' "$file")" = "$line_feeds" ] ||
        fail "$(basename "$file") has line ends other than CR LF"
}

check_install() {
    local prefix=$work/prefix
    cmake --install "$linux_build" --prefix "$prefix" >/dev/null || fail "cmake --install failed"
    [ "$(list_files "$prefix")" = "bin/objmap" ] ||
        fail "installed files are not just bin/objmap: $(list_files "$prefix" | tr '\n' ' ')"
    expect_converts_example "$prefix/bin/objmap"
    echo "cmake --install gives bin/objmap, which converts the example"
}

check_deb() {
    command -v dpkg-deb >/dev/null 2>&1 || { echo "Debian package check skipped: dpkg-deb not found"; exit 0; }
    command -v dpkg-shlibdeps >/dev/null 2>&1 ||
        { echo "Debian package check skipped: dpkg-shlibdeps not found (Debian package dpkg-dev)"; exit 0; }
    local version package
    version=$(project_version "$linux_build")
    package=$work/objmap_${version}_$(dpkg --print-architecture).deb
    cpack --config "$linux_build/CPackConfig.cmake" -G DEB -B "$work" >"$work/cpack.log" 2>&1 ||
        { cat "$work/cpack.log"; fail "cpack -G DEB failed"; }
    [ -f "$package" ] || fail "no $(basename "$package") after cpack -G DEB"
    [ "$(dpkg-deb -f "$package" Package Version)" = "Package: objmap
Version: $version" ] || fail "the package's fields are not objmap $version: $(dpkg-deb -f "$package" Package Version)"
    dpkg-deb -x "$package" "$work/root" || fail "unpacking $package failed"
    [ "$(list_files "$work/root")" = "usr/bin/objmap" ] ||
        fail "packaged files are not just usr/bin/objmap: $(list_files "$work/root" | tr '\n' ' ')"
    expect_converts_example "$work/root/usr/bin/objmap"
    echo "cpack -G DEB gives $(basename "$package") with usr/bin/objmap, which converts the example"
}

check_zip() {
    command -v i686-w64-mingw32-g++-win32 >/dev/null 2>&1 || command -v i686-w64-mingw32-g++ >/dev/null 2>&1 ||
        { echo "Windows archive check skipped: i686-w64-mingw32-g++ not found (Debian package g++-mingw-w64-i686-win32)"; exit 0; }
    local windows_build=$source_dir/build-windows
    (cd "$source_dir" && cmake --preset windows-i686 >/dev/null) || fail "configuring the cross-build failed"
    cmake --build "$windows_build" --target package >/dev/null || fail "building the package target failed"
    local folder archive
    folder=objmap-$(project_version "$windows_build")-win32
    archive=$windows_build/$folder.zip
    [ -f "$archive" ] || fail "no $folder.zip in build-windows"
    (cd "$work" && cmake -E tar xf "$archive") || fail "unpacking $archive failed"
    [ "$(list_files "$work")" = "$folder/README.txt
$folder/map.obj
$folder/objmap.exe" ] || fail "the archive holds not just objmap.exe, README.txt and map.obj: $(list_files "$work" | tr '\n' ' ')"
    cmp "$work/$folder/map.obj" "$source_dir/examples/map.obj" || fail "the archive's map.obj is not the example"
    expect_crlf_only "$work/$folder/README.txt"
    # Self-contained: a runtime DLL of mingw-w64 (libwinpthread-1.dll,
    # libstdc++-6.dll, libgcc_s_*.dll) would be missing on the map maker's machine.
    local imports
    imports=$(i686-w64-mingw32-objdump -p "$work/$folder/objmap.exe" | sed -n 's/^[[:space:]]*DLL Name: //p' | paste -sd ' ')
    [ -n "$imports" ] || fail "objmap.exe shows no imported DLLs"
    case " $imports" in
        *" lib"* | *" LIB"*) fail "objmap.exe imports runtime DLLs: $imports" ;;
    esac
    echo "$folder.zip holds objmap.exe (imports $imports), README.txt and map.obj"
}

case $check in
    install) check_install ;;
    deb) check_deb ;;
    zip) check_zip ;;
    *) fail "unknown check (install, deb or zip)" ;;
esac
