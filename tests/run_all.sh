#!/bin/bash
# Builds objmap and runs every test: the unit and end-to-end tests in a release
# build and in a sanitizer build (AddressSanitizer and UndefinedBehaviorSanitizer),
# the tests of the threads in a ThreadSanitizer build,
# objmap-preview's page in headless chromium at a narrow and a wide window,
# the end-to-end tests against the 32-bit Windows build under Wine, the install
# rules and the packages made from them (a .deb and the Windows archive), and a
# short run of each fuzzer, and a build with GoogleTest and Google Benchmark
# hidden. Stages say so plainly when their tools are missing.
#
#   bash tests/run_all.sh
set -u
cd "$(dirname "$0")/.."
jobs=$(nproc 2>/dev/null || echo 2)
passed=0
failed=0
skipped=0

stage() {
    local name=$1
    shift
    echo
    echo "=== $name"
    if "$@"; then
        passed=$((passed + 1))
    else
        failed=$((failed + 1))
        echo "=== $name FAILED"
    fi
}

# build_and_test DIRECTORY [CMAKE_ARGUMENTS...] [-- CTEST_ARGUMENTS...]
build_and_test() {
    local directory=$1
    shift
    local configure=()
    while [ $# -gt 0 ] && [ "$1" != "--" ]; do
        configure+=("$1")
        shift
    done
    [ $# -gt 0 ] && shift
    cmake -S . -B "$directory" -DOBJMAP_WERROR=ON -DCMAKE_REQUIRE_FIND_PACKAGE_GTest=ON "${configure[@]}" >/dev/null &&
        cmake --build "$directory" -j "$jobs" &&
        ctest --test-dir "$directory" -j "$jobs" --output-on-failure --no-tests=error "$@"
}

# The README's first command needs only CMake and a C++17 compiler: with
# GoogleTest, Google Benchmark and zlib hidden, a fresh configure says what it
# leaves out (objmap-preview among it) and goes on, and the build converts the example.
build_without_test_libraries() {
    local directory=build-minimal log run_directory program=$PWD/build-minimal/objmap
    rm -rf "$directory"
    log=$(cmake -S . -B "$directory" -DOBJMAP_WERROR=ON -DOBJMAP_BENCH=ON \
        -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON \
        -DCMAKE_DISABLE_FIND_PACKAGE_ZLIB=ON) || { echo "$log"; return 1; }
    grep -q "GoogleTest not found.*the tests are left out" <<<"$log" &&
        grep -q "Google Benchmark not found.*the micro-benchmarks are left out" <<<"$log" &&
        grep -q "zlib not found (Debian package zlib1g-dev): objmap-preview is left out" <<<"$log" ||
        { echo "$log"; echo "the configure didn't say that the tests, the micro-benchmarks and objmap-preview are left out"; return 1; }
    cmake --build "$directory" -j "$jobs" >/dev/null || return 1
    [ ! -e "$directory/objmap-preview" ] || { echo "objmap-preview was built without zlib"; return 1; }
    run_directory=$(mktemp -d)
    cp examples/map.obj "$run_directory/" &&
        (cd "$run_directory" && "$program" </dev/null >/dev/null) &&
        cmp "$run_directory/map.txt" examples/expected-map.txt &&
        echo "without GoogleTest, Google Benchmark and zlib the build converts the example"
    local status=$?
    rm -rf "$run_directory"
    return $status
}

# Skipped stages print "... skipped: why" and count as skipped, not passed.
optional_stage() {
    local name=$1
    shift
    echo
    echo "=== $name"
    local log
    log=$(mktemp)
    "$@" 2>&1 | tee "$log"
    local status=${PIPESTATUS[0]}
    if [ "$status" -ne 0 ]; then
        failed=$((failed + 1))
        echo "=== $name FAILED"
    elif grep -q "skipped:" "$log"; then
        skipped=$((skipped + 1))
    else
        passed=$((passed + 1))
    fi
    rm -f "$log"
}

stage "release build" build_and_test build -DCMAKE_BUILD_TYPE=Release
stage "sanitizer build" build_and_test build-asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DOBJMAP_SANITIZE=ON
# The threads' tests: the worker threads, the conversion, the preview and objmap-reverse in parts in memory, the
# depth picture drawn by three workers at once, and a large mesh, many console lines, a large terrain's preview and
# a large map turned back end to end.
stage "thread sanitizer build" build_and_test build-tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DOBJMAP_THREAD_SANITIZE=ON \
    -- -R 'ConvertMeshInParts|RunOnWorkers|OutputWriteOut|ALargeMesh|ManyUnknownMaterials|PreviewInParts|BlocksPassedOver|LevelCopiesPassedOver|ALargeTerrain|ReverseInParts|ALargeMapOnOneCpu'
optional_stage "the preview page in headless chromium" bash tests/check_page.sh build
optional_stage "32-bit Windows build under Wine" bash tests/run_windows_suite.sh build
stage "build without GoogleTest, Google Benchmark and zlib" build_without_test_libraries
stage "install rules" bash tests/check_packages.sh install build
optional_stage "Debian package" bash tests/check_packages.sh deb build
optional_stage "Windows archive" bash tests/check_packages.sh zip
optional_stage "fuzzing" bash tests/fuzz/run_fuzz.sh 25

echo
echo "stages: $passed passed, $failed failed, $skipped skipped"
[ "$failed" -eq 0 ]
