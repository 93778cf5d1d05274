#!/usr/bin/env bash
# End-to-end benchmark of objmap against the I/O floor, and of objmap-preview
# and objmap-reverse beside objmap; see bench/README.md.
#
#   bench/run_bench.sh [--micro]
#
# Builds a Release build in build-bench and a sanitizer build in
# build-bench-asan, generates the benchmark meshes once (cached in
# build-bench/meshes, or $OBJMAP_BENCH_CACHE), then for each mesh runs the
# legs (the tool on all CPUs, held to two CPUs and to one with taskset) and the
# I/O floor in turn, $OBJMAP_BENCH_RUNS rounds (default 5), and prints the
# medians; every leg must write the same map.txt. --micro runs the micro-benchmarks afterwards. $OBJMAP_BENCH_TOOL
# times another objmap executable instead of the Release build's (to compare
# with an older build); the sanitizer check still uses build-bench-asan.
set -euo pipefail

cd "$(dirname "$0")/.."
runs=${OBJMAP_BENCH_RUNS:-5}
cache=${OBJMAP_BENCH_CACHE:-build-bench/meshes}
jobs=$(nproc 2>/dev/null || echo 2)
micro=no
[ "${1:-}" = "--micro" ] && micro=yes

# Meshes: name, grid side, variant ("plain" or "uv"). About 50 MB, 500 MB and
# 50 MB with vt/vn lines and v/vt/vn corners.
meshes=(
  "plain-50MB 780 plain"
  "plain-500MB 2380 plain"
  "uv-50MB 490 uv"
)
seed=1

echo "== building (Release: build-bench, sanitizers: build-bench-asan)"
cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DOBJMAP_BENCH=ON -DBUILD_TESTING=OFF >/dev/null
cmake --build build-bench -j "$jobs" >/dev/null
cmake -S . -B build-bench-asan -DCMAKE_BUILD_TYPE=Release -DOBJMAP_SANITIZE=ON -DBUILD_TESTING=OFF >/dev/null
cmake --build build-bench-asan -j "$jobs" --target objmap >/dev/null
tool=${OBJMAP_BENCH_TOOL:-$(pwd)/build-bench/objmap}
preview_tool=$(pwd)/build-bench/objmap-preview
reverse_tool=$(pwd)/build-bench/objmap-reverse
asan_tool=$(pwd)/build-bench-asan/objmap
measure=$(pwd)/build-bench/bench/measure_command
generate=$(pwd)/build-bench/bench/generate_mesh

# Generates a mesh unless the cache already holds it with the same arguments.
prepare_mesh() {
  local dir=$1 side=$2 variant=$3
  local arguments="$side $seed $variant"
  if [ -f "$dir/map.obj" ] && [ "$(cat "$dir/arguments" 2>/dev/null)" = "$arguments" ]; then return; fi
  mkdir -p "$dir"
  local wanted_kb=$(( side * side * 600 / 1000 ))  # generous: mesh, map.txt and the floor's copy
  local free_kb
  free_kb=$(df -Pk "$dir" | awk 'NR == 2 { print $4 }')
  if [ "$free_kb" -lt "$wanted_kb" ]; then
    echo "not enough disk space in $dir: $free_kb KiB free, about $wanted_kb KiB wanted" >&2
    exit 1
  fi
  echo "   generating $dir/map.obj ($side x $side, $variant)"
  local extra=()
  [ "$variant" = uv ] && extra=(uv)
  rm -f "$dir/arguments"
  "$generate" "$side" "$seed" "${extra[@]}" "$dir/map.obj"
  echo "$arguments" > "$dir/arguments"
}

# Runs a command in a directory; prints "seconds peak_kib".
# Each run starts with no dirty pages: emptying a map.txt that the run before
# wrote waits for its writeback otherwise, which varies from run to run.
measure_in() {
  sync
  "$measure" "$@"
}

median() {
  sort -g | awk '{ v[NR] = $1 } END { if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

echo "== meshes (cache: $cache)"
for entry in "${meshes[@]}"; do
  read -r name side variant <<< "$entry"
  prepare_mesh "$cache/$name" "$side" "$variant"
done

# The one-CPU and two-CPU legs use the first CPUs this shell may use, so that
# a benchmark held to some CPUs (taskset -c 10-14 bench/run_bench.sh) stays on them.
first_cpu=0 second_cpu=1
if command -v taskset >/dev/null 2>&1; then
  allowed=$(taskset -pc $$ | sed 's/.*: *//')
  read -r first_cpu second_cpu <<< "$(echo "$allowed" | awk -F, '{
    n = 0
    for (i = 1; i <= NF && n < 2; ++i) {
      split($i, r, "-"); hi = (r[2] == "") ? r[1] : r[2]
      for (c = r[1]; c <= hi && n < 2; ++c) cpu[n++] = c
    }
    if (n == 1) cpu[1] = cpu[0]
    print cpu[0], cpu[1] }')"
fi
one_cpu="taskset -c $first_cpu"
two_cpus="taskset -c $first_cpu,$second_cpu"

# The legs: a name and the command prefix that holds the tool to its CPUs.
# "all" is every CPU this shell may use; taskset holds the others.
legs=("all CPUs|")
if command -v taskset >/dev/null 2>&1; then
  legs+=("2 CPUs|$two_cpus" "1 CPU|$one_cpu")
else
  echo "   (taskset not found: only the all-CPU leg is timed)"
fi
all_cpus=$(nproc 2>/dev/null || echo "?")

results=()
for entry in "${meshes[@]}"; do
  read -r name side variant <<< "$entry"
  dir=$cache/$name
  echo "== $name: warming the page cache, then $runs rounds of every leg and the floor, alternating"
  measure_in "$dir" "$tool" >/dev/null
  measure_in "$dir" sh -c 'cat map.obj map.obj > /dev/null' >/dev/null
  measure_in "$dir" sh -c 'cat map.txt > floor-copy.txt' >/dev/null
  cp "$dir/map.txt" "$dir/reference-map.txt"
  declare -A leg_times=() leg_peaks=()
  floor_times=() read_times=() write_times=() same_bytes=yes
  for ((run = 1; run <= runs; ++run)); do
    line="   round $run:"
    for leg in "${legs[@]}"; do
      leg_name=${leg%%|*} prefix=${leg#*|}
      # shellcheck disable=SC2086
      read -r t peak <<< "$(measure_in "$dir" $prefix "$tool")"
      cmp -s "$dir/map.txt" "$dir/reference-map.txt" || same_bytes="NO ($leg_name, round $run)"
      leg_times[$leg_name]+="$t "
      leg_peaks[$leg_name]+="$peak "
      line+=$(printf ' %s %.3f s %d KiB,' "$leg_name" "$t" "$peak")
    done
    read -r r _ <<< "$(measure_in "$dir" sh -c 'cat map.obj map.obj > /dev/null')"
    read -r w _ <<< "$(measure_in "$dir" sh -c 'cat map.txt > floor-copy.txt')"
    read_times+=("$r") write_times+=("$w")
    floor_times+=("$(awk -v r="$r" -v w="$w" 'BEGIN { printf "%.6f", r + w }')")
    echo "$line floor $(awk -v r="$r" -v w="$w" 'BEGIN { printf "%.3f", r + w }') s"
  done
  rm -f "$dir/floor-copy.txt" "$dir/reference-map.txt"
  bytes=$(wc -c < "$dir/map.obj")
  floor_s=$(printf '%s\n' "${floor_times[@]}" | median)
  read_s=$(printf '%s\n' "${read_times[@]}" | median)
  write_s=$(printf '%s\n' "${write_times[@]}" | median)
  one_s=
  for leg in "${legs[@]}"; do
    leg_name=${leg%%|*}
    # shellcheck disable=SC2086
    t=$(printf '%s\n' ${leg_times[$leg_name]} | median)
    # shellcheck disable=SC2086
    peak_kib=$(printf '%s\n' ${leg_peaks[$leg_name]} | sort -g | tail -1)
    [ "$leg_name" = "1 CPU" ] && one_s=$t
    label=$leg_name
    [ "$leg_name" = "all CPUs" ] && label="all ($all_cpus)"
    results+=("$(awk -v name="$name" -v leg="$label" -v bytes="$bytes" -v t="$t" -v f="$floor_s" -v r="$read_s" \
      -v w="$w" -v ws="$write_s" -v p="$peak_kib" 'BEGIN {
        printf "%-12s %-9s %9.1f %9.3f %9.0f %9.2f   %7.3f (%.3f + %.3f) %7.2f",
          name, leg, bytes / 1e6, t, bytes / 1e6 / t, p / 1024, f, r, ws, t / f }')")
  done
  if [ -n "$one_s" ]; then
    for leg in "${legs[@]}"; do
      leg_name=${leg%%|*}
      [ "$leg_name" = "1 CPU" ] && continue
      # shellcheck disable=SC2086
      t=$(printf '%s\n' ${leg_times[$leg_name]} | median)
      results+=("$(awk -v name="$name" -v leg="$leg_name" -v t="$t" -v one="$one_s" 'BEGIN {
        printf "%-12s %s / 1 CPU: %.2f", name, leg, t / one }')")
    done
  fi
  results+=("$name: map.txt of every leg equals that of the first run: $same_bytes")
  [ "$same_bytes" = yes ] || legs_differ=yes
  unset leg_times leg_peaks
done

echo "== sanitizer build gives the same map.txt (plain-50MB)"
check_dir=build-bench-asan/check
mkdir -p "$check_dir"
ln -sf "$(cd "$cache" && pwd)/plain-50MB/map.obj" "$check_dir/map.obj"  # the cache may be given relative or absolute
measure_in "$check_dir" "$asan_tool" >/dev/null
if cmp -s "$check_dir/map.txt" "$cache/plain-50MB/map.txt"; then
  same="yes"
else
  same="NO: $check_dir/map.txt differs from $cache/plain-50MB/map.txt"
fi
rm -f "$check_dir/map.txt"

echo
echo "== results (medians of $runs runs; MB = 10^6 bytes; floor = cat map.obj twice + cat map.txt to a file)"
printf '%-12s %-9s %9s %9s %9s %9s   %-26s %7s\n' mesh leg "input MB" "wall s" "MB/s" "peak MiB" "floor s (read + write)" ratio
printf '%s\n' "${results[@]}"
echo "map.txt of the Release build equals that of the sanitizer build: $same"
[ "$same" = yes ] || exit 1
[ "${legs_differ:-no}" = no ] || exit 1

# What two CPUs of this machine give objmap's work with nothing shared: two
# objmap processes at once, one on each of the two CPUs, each converting a
# mesh of half the size in a folder of its own, beside objmap on the whole
# 500 MB mesh on one CPU and on both, runs alternating. "two halves at once /
# 1 CPU" is about the least a two-CPU run of the whole mesh can reach here:
# the two halves share no part, no turn and no file.
two_cpu_leg() {
  if ! command -v taskset >/dev/null 2>&1 || [ "$first_cpu" = "$second_cpu" ]; then
    echo
    echo "== two-CPU leg skipped: it needs taskset and two CPUs"
    return 0
  fi
  local whole=$cache/plain-500MB halves=$cache/plain-250MB
  prepare_mesh "$halves/a" 1683 plain
  mkdir -p "$halves/b"
  ln -sf ../a/map.obj "$halves/b/map.obj"
  echo
  echo "== two-CPU leg: the 500 MB mesh on one CPU and on two, beside two half-size meshes at once, $runs runs, alternating"
  local pair="(cd a && $one_cpu '$tool') & (cd b && taskset -c $second_cpu '$tool'); wait"
  measure_in "$halves" sh -c "$pair" >/dev/null
  local one=() two=() both=() half=() t _
  for ((run = 1; run <= runs; ++run)); do
    # shellcheck disable=SC2086
    read -r t _ <<< "$(measure_in "$whole" $one_cpu "$tool")"; one+=("$t")
    # shellcheck disable=SC2086
    read -r t _ <<< "$(measure_in "$whole" $two_cpus "$tool")"; two+=("$t")
    read -r t _ <<< "$(measure_in "$halves" sh -c "$pair")"; both+=("$t")
    # shellcheck disable=SC2086
    read -r t _ <<< "$(measure_in "$halves/a" $one_cpu "$tool")"; half+=("$t")
    printf '   run %d: whole on 1 CPU %.3f s, on 2 CPUs %.3f s; two halves at once %.3f s; one half alone %.3f s\n' \
      "$run" "${one[-1]}" "${two[-1]}" "${both[-1]}" "${half[-1]}"
  done
  local o w b h
  o=$(printf '%s\n' "${one[@]}" | median)
  w=$(printf '%s\n' "${two[@]}" | median)
  b=$(printf '%s\n' "${both[@]}" | median)
  h=$(printf '%s\n' "${half[@]}" | median)
  echo
  echo "== two-CPU leg results (medians of $runs runs; 1 CPU = $one_cpu, 2 CPUs = $two_cpus)"
  awk -v o="$o" -v w="$w" -v b="$b" -v h="$h" 'BEGIN {
    printf "whole mesh on 1 CPU %.3f s, on 2 CPUs %.3f s; two halves at once %.3f s; one half alone %.3f s\n", o, w, b, h
    printf "2 CPUs / 1 CPU: %.2f; two halves at once / 1 CPU: %.2f; one half alone / 1 CPU: %.2f\n", w / o, b / o, h / o }'
}
two_cpu_leg

# Times objmap in DIR beside another program in OTHER_DIR, alternating, for
# $runs rounds on one CPU and on all (in the order ORDER: all-first or
# one-first), and sets beside_rows, a line a leg (its medians, their ratio and the
# peaks in MiB), and beside_same: yes, or where the other program's OUTPUT first
# differed from REFERENCE in OTHER_DIR.
#   time_beside_objmap DIR OTHER_DIR OTHER_TOOL OUTPUT REFERENCE OTHER_NAME ORDER
time_beside_objmap() {
  local dir=$1 other_dir=$2 other_tool=$3 output=$4 reference=$5 other_name=$6 order=$7
  local -a prefixes=("" "$one_cpu")
  local -a names=("all CPUs" "1 CPU")
  if [ "$order" = one-first ]; then prefixes=("$one_cpu" ""); names=("1 CPU" "all CPUs"); fi
  command -v taskset >/dev/null 2>&1 || { prefixes=(""); names=("all CPUs"); }
  beside_same=yes
  beside_rows=()
  local i t peak
  for i in "${!prefixes[@]}"; do
    local prefix=${prefixes[$i]} map_times=() other_times=() map_peaks=() other_peaks=()
    for ((run = 1; run <= runs; ++run)); do
      # shellcheck disable=SC2086
      read -r t peak <<< "$(measure_in "$dir" $prefix "$tool")"; map_times+=("$t") map_peaks+=("$peak")
      # shellcheck disable=SC2086
      read -r t peak <<< "$(measure_in "$other_dir" $prefix "$other_tool")"; other_times+=("$t") other_peaks+=("$peak")
      cmp -s "$other_dir/$output" "$other_dir/$reference" || [ "$beside_same" != yes ] || beside_same="NO (${names[$i]}, round $run)"
      printf '   %s, run %d: objmap %.3f s, %s %.3f s\n' "${names[$i]}" "$run" "${map_times[-1]}" "$other_name" "${other_times[-1]}"
    done
    local mt ot mp op
    mt=$(printf '%s\n' "${map_times[@]}" | median)
    ot=$(printf '%s\n' "${other_times[@]}" | median)
    mp=$(printf '%s\n' "${map_peaks[@]}" | sort -g | tail -1)
    op=$(printf '%s\n' "${other_peaks[@]}" | sort -g | tail -1)
    beside_rows+=("$(awk -v leg="${names[$i]}" -v mt="$mt" -v ot="$ot" -v mp="$mp" -v op="$op" 'BEGIN {
      printf "%-10s %10.3f %12.3f %8.2f %12.2f %14.2f", leg, mt, ot, ot / mt, mp / 1024, op / 1024 }')")
  done
}

# objmap-preview beside objmap on a mesh of the cache (the 500 MB mesh, then
# the slivers), on all CPUs and on one (the first CPU of the shell's), runs
# alternating: wall seconds and peak memory, and the preview's ratio to
# objmap. Every run must write the same map-preview.png.
preview_leg() {
  local name=$1
  local dir=$cache/$name
  echo
  echo "== preview leg: objmap-preview beside objmap, $name, $runs runs each, alternating"
  measure_in "$dir" "$preview_tool" >/dev/null
  cp "$dir/map-preview.png" "$dir/reference-preview.png"
  time_beside_objmap "$dir" "$dir" "$preview_tool" map-preview.png reference-preview.png objmap-preview all-first
  local same_picture=$beside_same
  rm -f "$dir/reference-preview.png" "$dir/map-preview.png" "$dir/map-preview.html"
  echo
  echo "== preview leg results ($name, medians of $runs runs; all CPUs = $all_cpus)"
  printf '%-10s %10s %12s %8s %12s %14s\n' leg "objmap s" "preview s" ratio "objmap MiB" "preview MiB"
  printf '%s\n' "${beside_rows[@]}"
  echo "map-preview.png of every run equals that of the first: $same_picture"
  [ "$same_picture" = yes ]
}
preview_leg plain-500MB

# The preview's worst case: 460,000 slivers from two vertices at the picture's
# left edge to random vertices across it, most of them under others.
slivers=$cache/slivers
if [ "$(cat "$slivers/arguments" 2>/dev/null)" != "460000 $seed" ]; then
  mkdir -p "$slivers"
  "$(pwd)/build-bench/bench/generate_slivers" 460000 "$seed" "$slivers/map.obj"
  echo "460000 $seed" > "$slivers/arguments"
fi
preview_leg slivers

# Large triangles stacked over half the picture, each higher than the one
# before: drawn in file order, each would be drawn whole.
stack=$cache/stack
if [ "$(cat "$stack/arguments" 2>/dev/null)" != "100000" ]; then
  mkdir -p "$stack"
  "$(pwd)/build-bench/bench/generate_stack" 100000 "$stack/map.obj"
  echo "100000" > "$stack/arguments"
fi
preview_leg stack

# objmap-reverse on the 500 MB mesh's map.txt beside objmap on its map.obj,
# each held to one CPU (the first of the shell's) and then on all CPUs, runs alternating:
# wall seconds and peak memory, and the ratio to objmap. Every run must write
# the same map-from-txt.obj, and objmap must turn it back into the same map.txt.
reverse_leg() {
  local name=plain-500MB
  local dir=$cache/$name
  local work=$dir/reverse
  echo
  echo "== reverse leg: objmap-reverse on map.txt beside objmap on map.obj, $name, $runs runs each, alternating"
  mkdir -p "$work/back"
  measure_in "$dir" "$tool" >/dev/null
  cp "$dir/map.txt" "$work/map.txt"
  measure_in "$work" "$reverse_tool" >/dev/null
  cp "$work/map-from-txt.obj" "$work/reference.obj"
  time_beside_objmap "$dir" "$work" "$reverse_tool" map-from-txt.obj reference.obj objmap-reverse one-first
  local same_mesh=$beside_same
  # The round trip: objmap on the mesh gives back the same map.txt.
  mv "$work/reference.obj" "$work/back/map.obj"
  measure_in "$work/back" "$tool" >/dev/null
  local same_map=yes
  cmp -s "$work/back/map.txt" "$work/map.txt" || same_map="NO: objmap on map-from-txt.obj writes another map.txt"
  rm -rf "$work"
  echo
  echo "== reverse leg results ($name: $(wc -c < "$dir/map.txt") bytes of map.txt; medians of $runs runs; all CPUs = $all_cpus)"
  printf '%-10s %10s %12s %8s %12s %14s\n' leg "objmap s" "reverse s" ratio "objmap MiB" "reverse MiB"
  printf '%s\n' "${beside_rows[@]}"
  echo "map-from-txt.obj of every run equals that of the first: $same_mesh"
  echo "objmap turns map-from-txt.obj back into the same map.txt: $same_map"
  [ "$same_mesh" = yes ] && [ "$same_map" = yes ]
}
reverse_leg

# The 32-bit Windows objmap.exe under Wine against the Linux build, each held
# to the first CPU of the shell's and then on all CPUs, runs alternating, on the
# 500 MB mesh; both must write the same map.txt. Skipped, saying so, without
# mingw-w64, Wine or taskset. Self-contained: its own build, prefix and lines.
wine_leg() {
  local name=plain-500MB
  local dir=$cache/$name
  echo
  local missing=
  command -v i686-w64-mingw32-g++-win32 >/dev/null 2>&1 || command -v i686-w64-mingw32-g++ >/dev/null 2>&1 ||
    missing="i686-w64-mingw32-g++ (Debian: g++-mingw-w64-i686-win32)"
  [ -n "$missing" ] || command -v wine >/dev/null 2>&1 || missing="wine (Debian: wine and wine32)"
  [ -n "$missing" ] || command -v wineserver >/dev/null 2>&1 || missing="wineserver (Debian: wine and wine32)"
  [ -n "$missing" ] || command -v taskset >/dev/null 2>&1 || missing="taskset (Debian: util-linux)"
  if [ -n "$missing" ]; then
    echo "== Wine leg skipped: $missing not found"
    return 0
  fi
  echo "== Wine leg: objmap.exe (build-bench-windows) against the Linux build, $name, $runs runs each, alternating"
  cmake -S . -B build-bench-windows -DCMAKE_TOOLCHAIN_FILE="$(pwd)/cmake/toolchain-mingw-i686.cmake" \
    -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >/dev/null
  cmake --build build-bench-windows -j "$jobs" --target objmap >/dev/null
  local exe=$(pwd)/build-bench-windows/objmap.exe
  # A quiet prefix of its own and one server for all runs, so no run pays for a cold start.
  export WINEPREFIX=$(pwd)/build-bench-windows/wine-prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree=;mshtml="
  unset DISPLAY WAYLAND_DISPLAY
  mkdir -p "$WINEPREFIX"
  local own_server=no
  if wineserver -p 2>/dev/null; then own_server=yes; fi
  [ -f "$WINEPREFIX/system.reg" ] || WINEARCH=win32 wineboot --init >/dev/null 2>&1 || true
  wine cmd /c exit >/dev/null 2>&1 || true

  # Both warm the cache and must write the same map.txt.
  measure_in "$dir" $one_cpu "$tool" >/dev/null
  cp "$dir/map.txt" "$dir/linux-map.txt"
  measure_in "$dir" $one_cpu wine "$exe" >/dev/null
  local same_exe=yes
  cmp -s "$dir/map.txt" "$dir/linux-map.txt" || same_exe="NO: map.txt of objmap.exe differs"
  rm -f "$dir/linux-map.txt"

  # Wine's own start and end: objmap.exe converting the example map.
  local small=$(pwd)/build-bench-windows/example
  mkdir -p "$small"
  cp examples/map.obj "$small/map.obj"

  local linux_one=() exe_one=() linux_all=() exe_all=() exe_small=() t peak
  local linux_one_peaks=() exe_one_peaks=() linux_all_peaks=() exe_all_peaks=()
  for ((run = 1; run <= runs; ++run)); do
    read -r t peak <<< "$(measure_in "$dir" $one_cpu "$tool")"; linux_one+=("$t") linux_one_peaks+=("$peak")
    read -r t peak <<< "$(measure_in "$dir" $one_cpu wine "$exe")"; exe_one+=("$t") exe_one_peaks+=("$peak")
    read -r t peak <<< "$(measure_in "$dir" "$tool")"; linux_all+=("$t") linux_all_peaks+=("$peak")
    read -r t peak <<< "$(measure_in "$dir" wine "$exe")"; exe_all+=("$t") exe_all_peaks+=("$peak")
    read -r t _ <<< "$(measure_in "$small" wine "$exe")"; exe_small+=("$t")
    printf '   run %d: one CPU: Linux %.3f s, exe %.3f s; all CPUs: Linux %.3f s, exe %.3f s; exe on the example %.3f s\n' \
      "$run" "${linux_one[-1]}" "${exe_one[-1]}" "${linux_all[-1]}" "${exe_all[-1]}" "${exe_small[-1]}"
  done
  [ "$own_server" = yes ] && wineserver -k 2>/dev/null
  rm -rf "$small"

  local l1 e1 la ea es l1p e1p lap eap
  l1=$(printf '%s\n' "${linux_one[@]}" | median)
  e1=$(printf '%s\n' "${exe_one[@]}" | median)
  la=$(printf '%s\n' "${linux_all[@]}" | median)
  ea=$(printf '%s\n' "${exe_all[@]}" | median)
  es=$(printf '%s\n' "${exe_small[@]}" | median)
  l1p=$(printf '%s\n' "${linux_one_peaks[@]}" | sort -g | tail -1)
  e1p=$(printf '%s\n' "${exe_one_peaks[@]}" | sort -g | tail -1)
  lap=$(printf '%s\n' "${linux_all_peaks[@]}" | sort -g | tail -1)
  eap=$(printf '%s\n' "${exe_all_peaks[@]}" | sort -g | tail -1)
  echo
  echo "== Wine leg results ($name, medians of $runs runs; one CPU = $one_cpu; all CPUs = $all_cpus)"
  printf '%-22s %12s %12s %14s %14s\n' program "one CPU s" "all CPUs s" "one CPU MiB" "all CPUs MiB"
  awk -v l1="$l1" -v e1="$e1" -v la="$la" -v ea="$ea" -v es="$es" -v l1p="$l1p" -v e1p="$e1p" -v lap="$lap" -v eap="$eap" 'BEGIN {
    printf "%-22s %12.3f %12.3f %14.2f %14.2f\n", "Linux build", l1, la, l1p / 1024, lap / 1024
    printf "%-22s %12.3f %12.3f %14.2f %14.2f\n", "objmap.exe under Wine", e1, ea, e1p / 1024, eap / 1024
    printf "exe / Linux: one CPU %.2f, all CPUs %.2f\n", e1 / l1, ea / la
    printf "objmap.exe on the example (Wine'"'"'s own start and end): %.3f s\n", es
    printf "exe less that / Linux: one CPU %.2f, all CPUs %.2f\n", (e1 - es) / l1, (ea - es) / la }'
  echo "map.txt of objmap.exe equals that of the Linux build: $same_exe"
  [ "$same_exe" = yes ]
}
wine_leg

if [ "$micro" = yes ]; then
  echo
  echo "== micro-benchmarks"
  build-bench/bench/objmap_micro_benchmarks
fi
