#!/usr/bin/env bash
# Builds the fuzz targets with clang into build-fuzz, replays the saved
# regressions, then fuzzes each target for N seconds (default 20) from the
# seed corpus. Exits non-zero on any finding, and 0 with "Fuzzing skipped: ..."
# when clang or libFuzzer is missing.
# Usage: tests/fuzz/run_fuzz.sh [seconds-per-target]
set -euo pipefail

seconds="${1:-20}"
case "$seconds" in
  '' | *[!0-9]*) echo "usage: $0 [seconds-per-target]" >&2; exit 2 ;;
esac
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
root="$(cd "$here/../.." && pwd)"
build="$root/build-fuzz"

skip() {
  echo "Fuzzing skipped: $1"
  exit 0
}

compiler=""
for candidate in clang++ clang++-19 clang++-18 clang++-17 clang++-16 clang++-15 clang++-14 clang++-13; do
  if command -v "$candidate" >/dev/null 2>&1; then
    compiler="$(command -v "$candidate")"
    break
  fi
done
[ -n "$compiler" ] || skip "no clang++ found (Debian: clang)"

probe="$(mktemp -d)"
trap 'rm -rf "$probe"' EXIT
printf '%s\n' '#include <cstddef>' '#include <cstdint>' \
  'extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t*, std::size_t) { return 0; }' >"$probe/probe.cpp"
if ! "$compiler" -fsanitize=fuzzer,address,undefined "$probe/probe.cpp" -o "$probe/probe" >"$probe/log" 2>&1; then
  skip "$compiler can't link -fsanitize=fuzzer,address,undefined (Debian: libclang-rt-<version>-dev)"
fi

generator=()
command -v ninja >/dev/null 2>&1 && generator=(-G Ninja)
if [ -f "$build/CMakeCache.txt" ] && ! grep -qx "CMAKE_CXX_COMPILER:[A-Z]*=$compiler" "$build/CMakeCache.txt"; then
  rm -rf "$build"  # configured with another compiler: CMake can't switch in place
fi
cmake -S "$here" -B "$build" "${generator[@]}" -DCMAKE_CXX_COMPILER="$compiler" \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo >"$probe/configure.log" 2>&1 || { cat "$probe/configure.log"; exit 1; }
cmake --build "$build" --target fuzz_conversion fuzz_numbers >"$probe/build.log" 2>&1 || { cat "$probe/build.log"; exit 1; }

# Longest inputs: maps with lines past the 1023-character cut; numbers a line long.
declare -A max_len=([conversion]=16384 [numbers]=1100)
failed=0
for target in conversion numbers; do
  binary="$build/fuzz_$target"
  work="$build/corpus/$target"  # what the fuzzer adds goes here, never into the repository
  findings="$build/findings/$target"
  log="$build/fuzz_$target.log"
  mkdir -p "$work" "$findings"

  regressions=()
  if [ -d "$here/regressions/$target" ]; then
    while IFS= read -r -d '' file; do regressions+=("$file"); done \
      < <(find "$here/regressions/$target" -type f -print0 | sort -z)
  fi
  if [ "${#regressions[@]}" -gt 0 ]; then
    if ! "$binary" "${regressions[@]}" >"$log" 2>&1; then
      echo "fuzz_$target: a saved regression fails again (log $log):"
      grep -v -E '^ +#[0-9]+ ' "$log" | tail -n 20
      failed=1
      continue
    fi
  fi

  if "$binary" -max_total_time="$seconds" -max_len="${max_len[$target]}" -timeout=10 -rss_limit_mb=2048 \
      -dict="$here/$target.dict" -print_final_stats=1 -artifact_prefix="$findings/" \
      "$work" "$here/corpus/$target" >"$log" 2>&1; then
    runs="$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")"
    speed="$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log")"
    rss="$(sed -n 's/^stat::peak_rss_mb: *//p' "$log")"
    echo "fuzz_$target: ${seconds} s, ${runs:-?} runs, ${speed:-?} runs/s, peak RSS ${rss:-?} MB, no findings"
  else
    echo "fuzz_$target: FINDING (log $log, input saved under $findings):"
    grep -v -E '^#[0-9]|^ +#[0-9]+ |^"' "$log" | tail -n 20
    failed=1
  fi
done
exit "$failed"
