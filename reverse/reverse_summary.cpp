/*
 * Builds the console report from a finished map_reversal as one string and prints nothing itself.
 * describe_reversal puts the record counts first, then the codes, then the vertex and index notes,
 * with list_faults giving the noted lines one common form.
 */
#include "reverse/reverse_summary.h"

#include "converter/terrain_classification.h"
#include "converter/fault_list.h"

namespace objmap {

namespace {

// Its text, then "none" or the count and the first lines.
std::string list_faults(const std::string& text, const fault_list& faults) {
    if (faults.count == 0) return text + ": none\n";
    // The wording follows the number of lines kept, not the count, since only the kept ones are
    // named.
    return text + ": " + number_text(faults.count) + (faults.lines_kept == 1 ? ", on line " : ", on lines ") +
           name_fault_lines(faults) + "\n";
}

std::string code_column(terrain_code code) {
    // Right-aligns to four characters: 7 gets three spaces, 12345 none. The size test keeps the
    // unsigned subtraction from wrapping on longer numbers.
    const std::string digits = number_text(code);
    return std::string(digits.size() < 4 ? 4 - digits.size() : 0, ' ') + digits;
}

}  // namespace

std::string describe_reversal(const map_reversal& reversal) {
    std::string text = "map.txt: " + count_of(reversal.vertex_records, "vertex", "vertices") + ", " +
                       count_of(reversal.face_records, "triangle", "triangles") + "\n";
    std::string known;
    std::string unknown;
    // One pass fills both texts, each staying in the list's order, lowest code first.
    for (const code_use& use : reversal.codes) {
        const std::string name = name_code_material(use.code);
        if (keyword_of_code(use.code) == nullptr) {
            unknown += list_faults(code_column(use.code) + " as " + name, use.faces);
        } else {
            known += code_column(use.code) + " " + name + ": " + number_text(use.faces.count) + "\n";
        }
    }
    if (!known.empty()) text += "triangles by terrain code and material:\n" + known;
    if (!unknown.empty()) {
        text += "codes that no keyword gives (objmap gives their triangles code 0, as ocean):\n" + unknown;
    }
    // Shown even when there are none, unlike the two vertex lists below, which are left out when
    // empty.
    text += list_faults("triangles with an index outside the " +
                            count_of(reversal.vertex_records, "vertex", "vertices") + ", kept as they are",
                        reversal.outside);
    if (reversal.infinite.count > 0) {
        text += list_faults("infinite vertex values, written as 1e39 to come back", reversal.infinite);
    }
    if (reversal.not_given.count > 0) {
        text += list_faults("vertex values that no single-precision number is written as (objmap writes the nearest)",
                            reversal.not_given);
    }
    return text;
}

}  // namespace objmap
