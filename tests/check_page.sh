#!/bin/bash
# objmap-preview's page in a real browser: headless chromium opens the page
# the example gives at several picture sizes, in a narrow and a wide window,
# and a script added to a copy of it writes what the browser laid out into the
# page, which --dump-dom reads back. The picture must keep its proportions and
# fit the window, the legend must stand beside it in the wide window and
# below it in the narrow one, with swatches large enough to match by eye; a
# picture is never scaled up, and scaled down smoothly.
#
#   tests/check_page.sh [BUILD_DIR]
#
# Exits 0 with "page check skipped: ..." when chromium is missing.
set -u
build=${1:-build}
source_dir=$(cd "$(dirname "$0")/.." && pwd)
case $build in
    /*) ;;
    *) build=$PWD/$build ;;
esac
browser=$(command -v chromium || command -v chromium-browser || true)
[ -n "$browser" ] || { echo "page check skipped: chromium not found (Debian package chromium)"; exit 0; }
preview=$build/objmap-preview
[ -x "$preview" ] || { echo "page check: no $preview (build it first)" >&2; exit 2; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$source_dir/examples/map.obj" "$work/"

# What the browser laid out, in pixels, written into the page once it has
# loaded (the picture's own size, without its border).
measure='<script>
window.addEventListener("load", function () {
  var img = document.getElementById("picture");
  var legend = document.querySelector(".legend").getBoundingClientRect();
  var picture = img.getBoundingClientRect();
  var swatch = document.querySelector(".swatch").getBoundingClientRect();
  var out = document.createElement("pre");
  out.id = "measured";
  out.textContent = ["measured", img.clientWidth, img.clientHeight, img.naturalWidth,
    img.naturalHeight, Math.round(legend.left), Math.round(legend.top), Math.round(picture.right),
    Math.round(picture.bottom), Math.round(swatch.width), Math.round(swatch.height),
    document.documentElement.scrollWidth, window.innerWidth, window.innerHeight,
    getComputedStyle(img).imageRendering].join(" ");
  document.body.appendChild(out);
});
</script>
</body>'

sandbox=()
# As root chromium refuses to start inside its sandbox.
[ "$(id -u)" -eq 0 ] && sandbox=(--no-sandbox)

failures=0
check() {
    local what=$1
    shift
    if "$@"; then return 0; fi
    echo "page check: $what"
    failures=$((failures + 1))
}

# The example is square from above and 2 by 3 seen along z.
for run in "300" "1024" "2048" "8192" "1500 --up z"; do
    read -r size up <<<"$run"
    (cd "$work" && "$preview" --size $run </dev/null >/dev/null) || { echo "page check: objmap-preview --size $run failed"; exit 1; }
    page=$work/page-$size.html
    sed 's|</body>|'"$(printf '%s' "$measure" | tr '\n' ' ' | sed 's/[&|]/\\&/g')"'|' "$work/map-preview.html" > "$page"
    for width in 800 1600; do
        profile=$(mktemp -d)
        dom=$("$browser" --headless --disable-gpu --no-first-run --disable-background-networking \
            --disable-component-update --disable-sync "${sandbox[@]}" --user-data-dir="$profile" \
            --window-size="$width,1000" --virtual-time-budget=5000 --dump-dom "file://$page" 2>/dev/null)
        rm -rf "$profile"
        line=$(grep -o 'measured [^<]*' <<<"$dom")
        if [ -z "$line" ]; then
            echo "page check: --size $size at $width pixels: the browser wrote no measurements"
            failures=$((failures + 1))
            continue
        fi
        read -r _ shown_width shown_height natural_width natural_height legend_left legend_top picture_right \
            picture_bottom swatch_width swatch_height scroll_width window_width window_height rendering <<<"$line"
        echo "--size $run in a $width-pixel window: picture $shown_width x $shown_height of" \
            "$natural_width x $natural_height, legend at ($legend_left, $legend_top), picture ends at" \
            "($picture_right, $picture_bottom), swatch $swatch_width x $swatch_height, $rendering"
        local_what="--size $run at $width pixels"
        # In proportion: the shown sides in the picture's ratio, to a pixel and a half.
        check "$local_what: the picture is distorted" \
            [ $(( 4 * (shown_width * natural_height - shown_height * natural_width) ** 2 )) -le \
              $(( 9 * (natural_width > natural_height ? natural_width : natural_height) ** 2 )) ]
        check "$local_what: the picture is wider than the window" [ "$picture_right" -le "$window_width" ]
        # However the text beside or above it wraps, the whole picture is in sight.
        check "$local_what: the picture's bottom is below the window" [ "$picture_bottom" -le "$window_height" ]
        check "$local_what: the page scrolls sideways" [ "$scroll_width" -le "$window_width" ]
        check "$local_what: the swatches are small" [ "$swatch_width" -ge 40 ] && [ "$swatch_height" -ge 28 ]
        if [ "$width" -ge 1600 ]; then
            check "$local_what: the legend is not beside the picture" \
                [ "$legend_left" -ge "$picture_right" ] && [ "$legend_top" -lt "$picture_bottom" ]
        else
            check "$local_what: the legend is not below the picture" [ "$legend_top" -ge "$picture_bottom" ]
        fi
        check "$local_what: the picture is scaled up" [ "$shown_width" -le "$natural_width" ]
        # Scaled down pixel by pixel, a picture streaks.
        check "$local_what: the picture is not smoothed" [ "$rendering" = auto ]
    done
done
[ "$failures" -eq 0 ] && echo "the page fits both windows at every size"
[ "$failures" -eq 0 ]
