#include "preview/mesh_survey.h"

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

// The entry of a part's unknown material of this line, made at its first line.
int note_unknown_material(const mesh_line& line, std::int64_t line_index, part_survey* part,
                          std::unordered_map<std::string, int>* entries) {
    std::string text(line.text, visible_length(line));
    const auto found = entries->find(text);
    if (found != entries->end()) return found->second;
    const int entry = static_cast<int>(part->unknown.size());
    unknown_material material;
    material.text = text;
    material.first_line = line_index;
    part->unknown.push_back(material);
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
    std::unordered_map<std::string, int> unknown_entries;
    mesh_line line;
    while (read_mesh_line(&input, &line)) {
        switch (classify_line(line)) {
            case line_kind::vertex:
                ++part.vertex_lines;
                break;
            case line_kind::face: {
                const std::int64_t records = count_face_records(line);
                part.triangles += records;
                if (!part.has_material) part.triangles_before_material += records;
                else if (part.last_unknown >= 0) part.unknown[static_cast<std::size_t>(part.last_unknown)].triangles += records;
                else part.code_triangles[part.last_code] += records;
                break;
            }
            case line_kind::material: {
                const terrain_code code = find_terrain_code(line);
                part.has_material = true;
                part.last_code = code != no_terrain_keyword ? code : unknown_material_code;
                part.last_unknown =
                    code != no_terrain_keyword ? -1 : note_unknown_material(line, part.lines, &part, &unknown_entries);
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
    run_part_jobs(layout, all, survey_part, &run);
    settle_survey(survey);
}

void settle_survey(mesh_survey* survey) {
    std::unordered_map<std::string, std::size_t> unknown_entries;
    terrain_code code = initial_terrain_code;
    long unknown = -1;  // the entry of the unknown material in force, or -1
    const auto add_triangles = [survey](terrain_code to_code, long to_unknown, std::int64_t count) {
        if (to_unknown >= 0) survey->unknown[static_cast<std::size_t>(to_unknown)].triangles += count;
        else survey->code_triangles[to_code] += count;
    };
    survey->parts_in_input = 0;
    for (part_survey& part : survey->parts) {
        part.lines_before = survey->lines;
        part.vertex_lines_before = survey->vertex_lines;
        part.code_before = code;
        part.unknown_before = unknown >= 0;
        survey->lines += part.lines;
        survey->vertex_lines += part.vertex_lines;
        survey->triangles += part.triangles;
        add_triangles(code, unknown, part.triangles_before_material);
        for (int c = 0; c < terrain_code_count; ++c) survey->code_triangles[c] += part.code_triangles[c];
        std::vector<long> entries(part.unknown.size());
        for (std::size_t i = 0; i < part.unknown.size(); ++i) {
            const unknown_material& own = part.unknown[i];
            auto found = unknown_entries.find(own.text);
            if (found == unknown_entries.end()) {
                unknown_material material;
                material.text = own.text;
                material.first_line = part.lines_before + own.first_line + 1;
                found = unknown_entries.emplace(own.text, survey->unknown.size()).first;
                survey->unknown.push_back(material);
            }
            entries[i] = static_cast<long>(found->second);
            add_triangles(unknown_material_code, entries[i], own.triangles);
        }
        if (part.has_material) {
            code = part.last_code;
            unknown = part.last_unknown >= 0 ? entries[static_cast<std::size_t>(part.last_unknown)] : -1;
        }
        ++survey->parts_in_input;
        if (part.input_ended) {
            survey->error = part.error;
            break;
        }
    }
}

}  // namespace objmap
