/*
 * Puts the counts and faults of a finished mesh_preview into words. list_warnings alone decides
 * which warnings apply, their wording and their order; describe_mesh prints them as lines and the
 * page sets them in a table, so a warning added there appears in both. The naming functions are
 * shared with the page in the same way. They return plain text, which the page must escape where
 * it comes from the map. Nothing here changes the preview.
 */
#include "preview/preview_summary.h"

#include "numbers/number_format.h"

namespace objmap {

namespace {

// Indexed by the view's up, right and top, which must be 0, 1 or 2.
const char* const axis_names[] = {"x", "y", "z"};

// A warning's line: its text, then "none" or the count and the first lines.
std::string warning_line(const mesh_warning& warning) {
    std::string line = warning.what;
    if (!warning.has_lines) return line + "\n" + (warning.hint.empty() ? "" : "  " + warning.hint + "\n");
    line += ": ";
    // A count of zero ends the text here, so a hint is printed only after a warning that occurred
    // or one without lines.
    if (warning.faults.count == 0) return line + "none\n";
    line += number_text(warning.faults.count);
    line += warning.faults.lines_kept == 1 ? ", on line " : ", on lines ";
    line += name_fault_lines(warning.faults) + "\n";
    if (!warning.hint.empty()) line += "  " + warning.hint + "\n";
    return line;
}

// Leaves has_lines at its default of true; a warning that has no count to show is built by hand
// instead.
mesh_warning make_warning(const std::string& what, const fault_list& faults, const std::string& hint = "") {
    mesh_warning warning;
    warning.what = what;
    warning.faults = faults;
    warning.hint = hint;
    return warning;
}

}  // namespace

std::string name_terrain_keywords(terrain_code code) {
    const char* keywords[8];
    const int count = list_terrain_keywords(code, keywords, 8);
    std::string names;
    // The second bound keeps the loop within the array even if the count returned is larger than
    // 8.
    for (int i = 0; i < count && i < 8; ++i) {
        if (i > 0) names += ", ";
        names += keywords[i];
    }
    return names;
}

std::string name_view(const picture_view& view) {
    // Up and right are written as positive directions; only the top carries a sign of its own.
    return std::string("+") + axis_names[view.up] + " (+" + axis_names[view.right] + " to the right, " +
           (view.top_negative ? "-" : "+") + axis_names[view.top] + " to the top)";
}

std::string name_material(const material_use& material) {
    const std::string& text = material.text;
    std::size_t at = text.find("usemtl");
    // Only a line that begins with usemtl is shortened. One with the word further on, or without
    // it, comes back whole.
    if (at != 0) return text;
    // Steps over the six letters, then the blanks: with two spaces before grass, at goes from 6 to
    // 8 and grass is returned. If nothing follows, the whole line is returned so that the name is
    // not empty.
    at += 6;
    while (at < text.size() && (text[at] == ' ' || text[at] == '\t')) ++at;
    return at < text.size() ? text.substr(at) : text;
}

std::vector<mesh_warning> list_warnings(const mesh_preview& preview) {
    const mesh_survey& survey = preview.survey;
    const mesh_faults& faults = preview.faults;
    std::vector<mesh_warning> warnings;
    // This warning and the next are added even with a count of zero, so that the reader sees they
    // were checked; the others appear only when they apply.
    warnings.push_back(make_warning(
        "triangles with an index outside the " + count_of(preview.vertex_count, "vertex", "vertices"),
        faults.kind[fault_outside]));
    warnings.push_back(make_warning("triangles with two equal indices", faults.kind[fault_degenerate]));
    if (faults.kind[fault_infinite].count > 0) {
        warnings.push_back(make_warning("triangles with an infinite coordinate, not drawn", faults.kind[fault_infinite]));
    }
    if (survey.faces_before_material.count > 0) {
        warnings.push_back(make_warning("triangles before the first material line", survey.faces_before_material,
                                        "They get code 15, deep_ocean, in map.txt: put a usemtl line before the "
                                        "first face to give them another."));
    }
    if (preview.short_vertex_lines.count > 0) {
        std::string hint = "Each keeps the numbers it lacks from the vertex line before (0 before any).";
        // A line number of 0 means that no comma between digits was found, and the hint then stays
        // general.
        if (preview.decimal_comma_line != 0) {
            hint += " Line " + number_text(preview.decimal_comma_line) +
                    " has a comma between digits: write decimals with a point, as 1.5, not 1,5.";
        }
        warnings.push_back(
            make_warning("vertex lines with fewer than three numbers", preview.short_vertex_lines, hint));
    }
    if (survey.lines_with_zero.count > 0) {
        warnings.push_back(make_warning("lines with a zero byte, which text doesn't hold", survey.lines_with_zero,
                                        survey.looks_like_utf16
                                            ? "map.obj looks like UTF-16 text: save it as UTF-8 or ASCII."
                                            : "Each is read only up to its zero byte; a file of many is no OBJ "
                                              "text at all."));
    }
    // The stray vertices decide for both warnings, so the second may have a count of zero and then
    // reads none.
    if (faults.stray_vertices.count > 0) {
        warnings.push_back(make_warning("stray vertices, far outside the rest of the mesh", faults.stray_vertices,
                                        "The picture frames the rest."));
        warnings.push_back(make_warning("triangles that reach a stray vertex, not drawn", faults.kind[fault_stray]));
    }
    // Tells an empty mesh from one whose triangles are all faulty. It has no count or lines of its
    // own, hence has_lines is false.
    if (faults.drawn == 0) {
        mesh_warning none;
        none.what = survey.triangles == 0 ? "no triangles to draw: map.obj holds no face lines"
                                          : "no triangles to draw: every one is faulty";
        none.has_lines = false;
        warnings.push_back(none);
    }
    return warnings;
}

std::string describe_mesh(const mesh_preview& preview) {
    const mesh_survey& survey = preview.survey;
    const mesh_faults& faults = preview.faults;
    std::string text;
    // Room for a line for each material: the text is seldom copied as it grows.
    std::size_t room = 4096;
    // The 64 leaves space for the indent, the counts and the words around each material's text.
    for (const material_use& material : survey.materials) room += material.text.size() + 64;
    text.reserve(room);
    text += count_of(preview.vertex_count, "vertex", "vertices") + ", " +
            count_of(survey.triangles, "triangle", "triangles") + "\n";
    bool any_code = false;
    for (terrain_code code = 0; code < terrain_code_count; ++code) {
        const std::int64_t triangles = survey.code_triangles[code];
        if (triangles == 0) continue;
        // The heading waits for the first code with triangles, so a mesh without any shows no
        // empty heading.
        if (!any_code) text += "triangles by terrain code:\n";
        any_code = true;
        // A space before codes under 10 lines them up with those of two digits.
        text += "  " + std::string(code < 10 ? " " : "") + number_text(code) + " " + name_terrain_keywords(code) +
                ": " + number_text(triangles);
        // The faulty ones are included in the number before: 12, 3 faulty means that 9 are drawn.
        if (faults.faulty_in_class[code] > 0) text += ", " + number_text(faults.faulty_in_class[code]) + " faulty";
        text += "\n";
        if (code == initial_terrain_code && survey.faces_before_material.count > 0) {
            text += "       before any material line: " + number_text(survey.faces_before_material.count) + "\n";
        }
        // Goes through all materials again for each code present, which groups them by code and
        // keeps their order within it.
        for (const material_use& material : survey.materials) {
            if (material.code != code) continue;
            text += "       " + name_material(material) + ": " + number_text(material.triangles) + ", first on line " +
                    number_text(material.first_line) + "\n";
        }
    }
    bool any_unknown = false;
    for (const material_use& material : survey.materials) {
        if (!is_unknown(material)) continue;
        if (!any_unknown) text += "unknown materials (code 0 in map.txt, as ocean; magenta in the picture):\n";
        any_unknown = true;
        // Shows the material's whole text here, not the shortened name used under the codes.
        text += "  " + material.text + ": " + count_of(material.triangles, "triangle", "triangles") +
                ", first on line " + number_text(material.first_line) + "\n";
    }
    // One number for all unknown materials together, since faults are counted by class and not by
    // material.
    if (any_unknown && faults.faulty_in_class[unknown_class] > 0) {
        text += "  faulty: " + number_text(faults.faulty_in_class[unknown_class]) + "\n";
    }
    for (const mesh_warning& warning : list_warnings(preview)) text += warning_line(warning);
    return text;
}

}  // namespace objmap
