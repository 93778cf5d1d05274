/*
 * Sorts mesh lines by their first two characters, and searches the visible text for the material
 * keyword only when those settle nothing.
 */
#include "formats/line_kind.h"

#include "formats/byte_search.h"
#include "numbers/text_scan.h"

namespace objmap {

line_kind classify_line_start(const mesh_line& line) {
    if (line.length == 0) return line_kind::other;
    const char first = line.text[0];
    if (first != 'v' && first != 'f') return line_kind::other;
    // The length test comes first, as a bare "v" has no second character to read.
    if (line.length > 1 && is_ascii_letter(line.text[1])) return line_kind::other;
    return first == 'v' ? line_kind::vertex : line_kind::face;
}

line_kind classify_line(const mesh_line& line) {
    const line_kind kind = classify_line_start(line);
    if (kind != line_kind::other) return kind;
    return contains_text(line.text, visible_length(line), "usemtl", 6) ? line_kind::material : line_kind::other;
}

}  // namespace objmap
