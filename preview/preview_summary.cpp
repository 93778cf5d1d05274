#include "preview/preview_summary.h"

#include "numbers/number_format.h"

namespace objmap {

namespace {

const char* const axis_names[] = {"x", "y", "z"};

// A fault's line: its text, then "none" or the count and the first lines.
std::string fault_line(const char* text, const fault_list& faults) {
    std::string line = text;
    line += ": ";
    if (faults.count == 0) return line + "none\n";
    line += number_text(faults.count);
    line += faults.lines_kept == 1 ? ", on line " : ", on lines ";
    return line + name_fault_lines(faults) + "\n";
}

}  // namespace

std::string count_of(std::int64_t count, const char* one, const char* many) {
    return number_text(count) + " " + (count == 1 ? one : many);
}

std::string number_text(std::int64_t value) {
    char text[integer_text_capacity];
    return std::string(text, format_integer(value, text));
}

std::string name_terrain_keywords(terrain_code code) {
    const char* keywords[8];
    const int count = list_terrain_keywords(code, keywords, 8);
    std::string names;
    for (int i = 0; i < count && i < 8; ++i) {
        if (i > 0) names += ", ";
        names += keywords[i];
    }
    return names;
}

std::string name_fault_lines(const fault_list& faults) {
    std::string lines;
    for (int i = 0; i < faults.lines_kept; ++i) {
        if (i > 0) lines += ", ";
        lines += number_text(faults.lines[i]);
    }
    // More triangles than lines kept may still all lie on those lines: say
    // "..." only when the list is full.
    if (faults.lines_kept == fault_lines_kept && faults.count > fault_lines_kept) lines += ", ...";
    return lines;
}

std::string name_view(const picture_view& view) {
    return std::string("+") + axis_names[view.up] + " (+" + axis_names[view.right] + " to the right, " +
           (view.top_negative ? "-" : "+") + axis_names[view.top] + " to the top)";
}

std::string describe_mesh(const mesh_survey& survey, const mesh_faults& faults, std::int64_t vertex_count) {
    std::string text = count_of(vertex_count, "vertex", "vertices") + ", " +
                       count_of(survey.triangles, "triangle", "triangles") + "\n";
    bool any_code = false;
    for (terrain_code code = 0; code < terrain_code_count; ++code) {
        const std::int64_t triangles = survey.code_triangles[code];
        if (triangles == 0) continue;
        if (!any_code) text += "triangles by terrain code:\n";
        any_code = true;
        text += "  " + std::string(code < 10 ? " " : "") + number_text(code) + " " + name_terrain_keywords(code) +
                ": " + number_text(triangles) + "\n";
    }
    if (!survey.unknown.empty()) {
        text += "unknown materials (code 0 in map.txt, as ocean; magenta in the picture):\n";
        for (const unknown_material& material : survey.unknown) {
            text += "  " + material.text + ": " + count_of(material.triangles, "triangle", "triangles") +
                    ", first on line " + number_text(material.first_line) + "\n";
        }
    }
    text += fault_line(("triangles with an index outside the " + count_of(vertex_count, "vertex", "vertices"))
                           .c_str(),
                       faults.kind[fault_outside]);
    text += fault_line("triangles with two equal indices", faults.kind[fault_degenerate]);
    if (faults.kind[fault_infinite].count > 0) {
        text += fault_line("triangles with an infinite coordinate, not drawn", faults.kind[fault_infinite]);
    }
    return text;
}

}  // namespace objmap
