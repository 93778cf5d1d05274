#include "preview/mesh_survey.h"

#include <cstring>
#include <unordered_map>

#include "converter/parallel/mesh_parts.h"
#include "formats/line_kind.h"
#include "formats/mesh_line_parser.h"

namespace objmap {

namespace {

struct survey_run {
    const part_layout* layout = nullptr;
    mesh_survey* survey = nullptr;
};

// UTF-16 text: its byte order mark, or ASCII letters each beside a zero byte.
bool looks_like_utf16(const mesh_line& line) {
    const auto* text = reinterpret_cast<const unsigned char*>(line.text);
    if (line.length >= 2 && ((text[0] == 0xff && text[1] == 0xfe) || (text[0] == 0xfe && text[1] == 0xff))) return true;
    if (line.length < 4) return false;
    // Little-endian pairs put the zero second, big-endian first.
    for (std::size_t zero = 0; zero < 2; ++zero) {
        bool alternates = true;
        for (std::size_t i = 0; i + 1 < line.length && i < 16 && alternates; i += 2) {
            alternates = text[i + zero] == 0 && text[i + 1 - zero] != 0;
        }
        if (alternates) return true;
    }
    return false;
}

// The entry of a part's material of this line, made at its first line.
int note_material(const mesh_line& line, terrain_code code, std::int64_t line_index, part_survey* part,
                  std::unordered_map<std::string, int>* entries) {
    std::string text(line.text, visible_length(line));
    const auto found = entries->find(text);
    if (found != entries->end()) return found->second;
    const int entry = static_cast<int>(part->materials.size());
    material_use material;
    material.text = text;
    material.code = code;
    material.first_line = line_index;
    part->materials.push_back(material);
    entries->emplace(std::move(text), entry);
    return entry;
}

void survey_part(void* context, std::size_t index, char* buffer, std::size_t capacity) {
    auto* run = static_cast<survey_run*>(context);
    const part_layout& layout = *run->layout;
    part_survey& part = run->survey->parts[index];
    mesh_input input;
    part_cursor cursor;
    open_layout_part(&input, &cursor, layout, buffer, capacity, index);
    part.first_line_position = mesh_input_position(input);
    std::unordered_map<std::string, int> material_entries;
    mesh_line line;
    while (read_mesh_line(&input, &line)) {
        if (std::memchr(line.text, 0, line.length) != nullptr) note_fault(&part.lines_with_zero, part.lines + 1);
        if (index == 0 && part.lines == 0) part.starts_as_utf16 = looks_like_utf16(line);
        switch (classify_line(line)) {
            case line_kind::vertex:
                ++part.vertex_lines;
                break;
            case line_kind::face: {
                const std::int64_t records = count_face_records(line);
                part.triangles += records;
                if (!part.has_material) {
                    part.triangles_before_material += records;
                    for (std::int64_t i = 0; i < records; ++i) note_fault(&part.faces_before_material, part.lines + 1);
                    break;
                }
                part.materials[static_cast<std::size_t>(part.last_material)].triangles += records;
                if (part.last_code != no_terrain_keyword) part.code_triangles[part.last_code] += records;
                break;
            }
            case line_kind::material: {
                const terrain_code code = find_terrain_code(line);
                part.has_material = true;
                part.last_code = code;
                part.last_material = note_material(line, code, part.lines, &part, &material_entries);
                break;
            }
            case line_kind::other:
                break;
        }
        ++part.lines;
    }
    part.has_lines = part.lines > 0;
    part.input_ended = mesh_input_position(input) < input.stop_position;
    part.error = input.error;
}

}  // namespace

void survey_mesh(const part_layout& layout, mesh_survey* survey) {
    survey->parts.assign(layout.part_count, part_survey());
    std::vector<std::size_t> all(layout.part_count);
    for (std::size_t i = 0; i < all.size(); ++i) all[i] = i;
    survey_run run;
    run.layout = &layout;
    run.survey = survey;
    run_layout_jobs(layout, all, survey_part, &run);
    settle_survey(survey);
}

void settle_survey(mesh_survey* survey) {
    std::unordered_map<std::string, std::size_t> material_entries;
    terrain_code code = initial_terrain_code;
    long material = -1;  // the entry of the material in force, or -1 before the first
    bool before_any = true;  // no material line yet
    const auto add_triangles = [survey](terrain_code to_code, long to_material, std::int64_t count) {
        if (to_material >= 0) survey->materials[static_cast<std::size_t>(to_material)].triangles += count;
        if (to_code != no_terrain_keyword) survey->code_triangles[to_code] += count;
    };
    survey->parts_in_input = 0;
    for (part_survey& part : survey->parts) {
        part.lines_before = survey->lines;
        part.vertex_lines_before = survey->vertex_lines;
        part.code_before = code == no_terrain_keyword ? unknown_material_code : code;
        part.unknown_before = code == no_terrain_keyword;
        append_faults(&survey->lines_with_zero, shift_fault_lines(part.lines_with_zero, part.lines_before));
        if (part.starts_as_utf16) survey->looks_like_utf16 = true;
        if (before_any) {
            append_faults(&survey->faces_before_material, shift_fault_lines(part.faces_before_material, part.lines_before));
        }
        survey->lines += part.lines;
        survey->vertex_lines += part.vertex_lines;
        survey->triangles += part.triangles;
        add_triangles(code, material, part.triangles_before_material);
        for (int c = 0; c < terrain_code_count; ++c) survey->code_triangles[c] += part.code_triangles[c];
        std::vector<long> entries(part.materials.size());
        for (std::size_t i = 0; i < part.materials.size(); ++i) {
            const material_use& own = part.materials[i];
            auto found = material_entries.find(own.text);
            if (found == material_entries.end()) {
                material_use first = own;
                first.first_line = part.lines_before + own.first_line + 1;
                first.triangles = 0;
                found = material_entries.emplace(own.text, survey->materials.size()).first;
                survey->materials.push_back(first);
            }
            entries[i] = static_cast<long>(found->second);
            survey->materials[found->second].triangles += own.triangles;
            // Known codes' triangles are in the part's code_triangles already.
        }
        if (part.has_material) {
            before_any = false;
            code = part.last_code;
            material = entries[static_cast<std::size_t>(part.last_material)];
        }
        ++survey->parts_in_input;
        if (part.input_ended) {
            survey->error = part.error;
            break;
        }
    }
}

}  // namespace objmap
