#!/bin/bash
# Checks what the install rules give and the packages made from them.
#
#   tests/check_packages.sh install [LINUX_BUILD_DIR]   cmake --install: its files, the manual pages, the programs on the example
#   tests/check_packages.sh deb [LINUX_BUILD_DIR]       cpack -G DEB: the package's fields and files, lintian, its programs
#   tests/check_packages.sh zip                         the Windows archive: its six files, named with the version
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

# The programs the packages carry, each with its manual page.
programs=(objmap objmap-preview objmap-reverse)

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

# The files the Linux install rules give, relative to the prefix, sorted.
expected_linux_files() {
    local program
    {
        for program in "${programs[@]}"; do
            echo "bin/$program"
            echo "share/man/man1/$program.1.gz"
        done
        printf '%s\n' share/doc/objmap/README.md share/doc/objmap/changelog.gz share/doc/objmap/copyright \
            share/lintian/overrides/objmap
    } | LC_ALL=C sort
}

# A CMake cache entry of the build.
cache_value() {
    sed -n "s/^$2:[A-Z]*=//p" "$1/CMakeCache.txt"
}

# Each installed manual page renders without a warning, its footer naming the
# version. man(1) renders through groff with its warnings on, as lintian does;
# mandoc lints.
expect_manual_pages() {
    local prefix=$1 version=$2 program page messages linted=
    for program in "${programs[@]}"; do
        page=$prefix/share/man/man1/$program.1.gz
        if command -v mandoc >/dev/null 2>&1; then
            messages=$(mandoc -T lint -W warning "$page" 2>&1) ||
                fail "mandoc -T lint on $program.1.gz: $messages"
            mandoc -T ascii "$page" | grep -q "^objmap $version " ||
                fail "$program.1.gz doesn't show objmap $version"
            linted=yes
        fi
        if command -v man >/dev/null 2>&1 && command -v groff >/dev/null 2>&1; then
            messages=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 -Z "$page" 2>&1 >/dev/null) &&
                [ -z "$messages" ] || fail "man -l $program.1.gz: $messages"
            linted=yes
        fi
    done
    [ -n "$linted" ] || echo "manual page check skipped: neither mandoc nor man with groff found (Debian package mandoc)"
}

# Runs a program on the example map in a fresh directory, which it names in
# run_directory; fails unless the program ends with status 0.
run_on_example() {
    local program=$1
    run_directory=$(mktemp -d "$work/run.XXXXXX")
    cp "$source_dir/examples/map.obj" "$run_directory/" || fail "copying the example failed"
    (cd "$run_directory" && "$program" </dev/null >/dev/null) || fail "$program on the example ended with status $?"
}

# Runs the given objmap on the example map: status 0 and the expected map.txt.
expect_converts_example() {
    local program=$1
    local run_directory
    run_on_example "$program"
    cmp "$run_directory/map.txt" "$source_dir/examples/expected-map.txt" ||
        fail "$program wrote a map.txt unlike examples/expected-map.txt"
}

# Runs the given objmap-preview on the example map: status 0, the picture the
# docs show, and no map.txt.
expect_previews_example() {
    local program=$1
    local run_directory
    run_on_example "$program"
    cmp "$run_directory/map-preview.png" "$source_dir/docs/preview-example.png" ||
        fail "$program drew a picture unlike docs/preview-example.png"
    [ -f "$run_directory/map-preview.html" ] && [ ! -e "$run_directory/map.txt" ] ||
        fail "$program wrote no map-preview.html, or a map.txt"
}

# Runs the given objmap-reverse on the example's map.txt: status 0, and its
# mesh converted by the given objmap gives the same map.txt again.
expect_reverses_example() {
    local program=$1 converter=$2
    local run_directory
    run_directory=$(mktemp -d "$work/run.XXXXXX")
    cp "$source_dir/examples/expected-map.txt" "$run_directory/map.txt" || fail "copying the example failed"
    (cd "$run_directory" && "$program" </dev/null >/dev/null) || fail "$program on the example ended with status $?"
    [ -f "$run_directory/map-from-txt.mtl" ] || fail "$program wrote no map-from-txt.mtl"
    mkdir "$run_directory/back" && mv "$run_directory/map-from-txt.obj" "$run_directory/back/map.obj" ||
        fail "$program wrote no map-from-txt.obj"
    (cd "$run_directory/back" && "$converter" </dev/null >/dev/null) || fail "$converter on its mesh ended with status $?"
    cmp "$run_directory/back/map.txt" "$source_dir/examples/expected-map.txt" ||
        fail "$converter on the mesh of $program wrote a map.txt unlike the example's"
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
    [ "$(list_files "$prefix")" = "$(expected_linux_files)" ] ||
        fail "installed files are not $(expected_linux_files | paste -sd ' '): $(list_files "$prefix" | paste -sd ' ')"
    expect_manual_pages "$prefix" "$(project_version "$linux_build")"
    expect_converts_example "$prefix/bin/objmap"
    expect_previews_example "$prefix/bin/objmap-preview"
    expect_reverses_example "$prefix/bin/objmap-reverse" "$prefix/bin/objmap"
    echo "cmake --install gives $(expected_linux_files | paste -sd ' '), objmap converts the example, objmap-preview draws it and objmap-reverse turns its map.txt back"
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
    [ "$(dpkg-deb -f "$package" Package Version Maintainer)" = "Package: objmap
Version: $version
Maintainer: $(cache_value "$linux_build" OBJMAP_PACKAGE_CONTACT)" ] ||
        fail "the package's fields are not objmap $version and OBJMAP_PACKAGE_CONTACT: $(dpkg-deb -f "$package" Package Version Maintainer)"
    dpkg-deb -x "$package" "$work/root" || fail "unpacking $package failed"
    [ "$(list_files "$work/root")" = "$(expected_linux_files | sed 's|^|usr/|')" ] ||
        fail "packaged files are not $(expected_linux_files | sed 's|^|usr/|' | paste -sd ' '): $(list_files "$work/root" | paste -sd ' ')"
    # The copyright file's licence is LICENSE's own text, unfolded.
    sed -n '/^License:/,$p' "$work/root/usr/share/doc/objmap/copyright" | sed '1d; s/^ //; s/^\.$//' >"$work/licence" &&
        sed -n '/^Permission/,$p' "$source_dir/LICENSE" | cmp -s - "$work/licence" ||
        fail "the copyright file's licence text is not LICENSE's"
    expect_manual_pages "$work/root/usr" "$version"
    expect_converts_example "$work/root/usr/bin/objmap"
    expect_previews_example "$work/root/usr/bin/objmap-preview"
    expect_reverses_example "$work/root/usr/bin/objmap-reverse" "$work/root/usr/bin/objmap"
    echo "cpack -G DEB gives $(basename "$package") with $(list_files "$work/root" | paste -sd ' '), objmap converts the example, objmap-preview draws it and objmap-reverse turns its map.txt back"
    if command -v lintian >/dev/null 2>&1; then
        # lintian says nothing about a package it fully accepts; as root it
        # adds a line on standard error that has nothing to do with the package.
        local findings status
        findings=$(lintian --fail-on error,warning "$package" 2>"$work/lintian.log")
        status=$?
        [ "$status" -eq 0 ] && [ -z "$findings" ] ||
            fail "lintian (status $status): $findings $(grep -v 'running with root privileges' "$work/lintian.log")"
        # At the info level: none of its hardening notes, and the package's
        # overrides each used (an override that no longer matches is noted).
        findings=$(lintian -I "$package" 2>/dev/null | grep -E 'hardening-|override')
        [ -z "$findings" ] || fail "lintian -I: $findings"
        echo "lintian accepts $(basename "$package") with no error and no warning, and notes no hardening tag and no stale override at the info level"
    else
        echo "lintian check skipped: lintian not found (Debian package lintian)"
    fi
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
    [ "$(list_files "$work")" = "$folder/LICENSE.txt
$folder/README.txt
$folder/map.obj
$folder/objmap-preview.exe
$folder/objmap-reverse.exe
$folder/objmap.exe" ] ||
        fail "the archive holds not just objmap.exe, objmap-preview.exe, objmap-reverse.exe, README.txt, LICENSE.txt and map.obj: $(list_files "$work" | tr '\n' ' ')"
    cmp "$work/$folder/map.obj" "$source_dir/examples/map.obj" || fail "the archive's map.obj is not the example"
    expect_crlf_only "$work/$folder/README.txt"
    expect_crlf_only "$work/$folder/LICENSE.txt"
    tr -d '\r' <"$work/$folder/LICENSE.txt" | cmp -s - "$source_dir/LICENSE" || fail "LICENSE.txt is not LICENSE"
    head -n 1 "$work/$folder/README.txt" | grep -q "^objmap $(project_version "$windows_build") for Windows" ||
        fail "README.txt doesn't start with the version: $(head -n 1 "$work/$folder/README.txt")"
    # Self-contained: a runtime DLL of mingw-w64 (libwinpthread-1.dll,
    # libstdc++-6.dll, libgcc_s_*.dll) would be missing on the map maker's machine.
    local imports program
    for program in "${programs[@]}"; do
        imports=$(i686-w64-mingw32-objdump -p "$work/$folder/$program.exe" | sed -n 's/^[[:space:]]*DLL Name: //p' | paste -sd ' ')
        [ -n "$imports" ] || fail "$program.exe shows no imported DLLs"
        case " $imports" in
            *" lib"* | *" LIB"*) fail "$program.exe imports runtime DLLs: $imports" ;;
        esac
    done
    echo "$folder.zip holds objmap.exe, objmap-preview.exe and objmap-reverse.exe (imports $imports), README.txt, LICENSE.txt and map.obj"
}

case $check in
    install) check_install ;;
    deb) check_deb ;;
    zip) check_zip ;;
    *) fail "unknown check (install, deb or zip)" ;;
esac
