/*
 * Builds the survey in steps that must run in order. count_mesh sizes the list of parts,
 * survey_rare_line fills one part with line numbers and material entries local to it,
 * settle_survey turns those into whole-file lines and mesh-wide entries, and settle_triangles
 * credits triangle counts through the entries so mapped. A part's notes stay its own until
 * settled, and the settling loops go in file order so that first lines and the material in force
 * come out right.
 */
#include "preview/mesh_survey.h"

#include <cstring>
#include <string_view>

#include "formats/mesh_line_parser.h"

namespace objmap {

namespace {

// UTF-16 text: its byte order mark, or ASCII letters each beside a zero byte.
bool looks_like_utf16(const mesh_line& line) {
    const auto* text = reinterpret_cast<const unsigned char*>(line.text);
    if (line.length >= 2 && ((text[0] == 0xff && text[1] == 0xfe) || (text[0] == 0xfe && text[1] == 0xff))) return true;
    // Without a byte order mark it takes at least two byte pairs to decide; up to eight are looked
    // at. The bytes 76 00 20 00 fail with zero at 0 and pass with zero at 1.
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

// The text of each entry of a list of materials.
struct material_text {
    const std::vector<material_use>* materials;
    std::string_view operator()(std::size_t entry) const { return (*materials)[entry].text; }
};

// The entry of a part's material of this line, made at its first line.
int note_material(const mesh_line& line, terrain_code code, std::int64_t line_number, part_survey* part) {
    const std::string_view text(line.text, visible_length(line));
    const material_text text_of{&part->materials};
    const long found = find_text(part->material_entries, text, text_of);
    if (found >= 0) return static_cast<int>(found);
    const std::size_t entry = part->materials.size();
    material_use material;
    material.text = std::string(text);
    material.code = code;
    material.first_line = line_number;
    part->materials.push_back(std::move(material));
    // Indexed only after the push, since text_of reads an entry's text from the list itself.
    add_text(&part->material_entries, entry, text_of);
    return static_cast<int>(entry);
}

// The entry in a part's materials of its last material line; it has one.
std::size_t last_material_of(const part_survey& part) {
    return static_cast<std::size_t>(part.material_lines.back());
}

}  // namespace

material_in_force material_before(const part_note& note) {
    // The no-keyword marker isn't passed on as a code: unknown carries that fact, and code becomes
    // unknown_material_code.
    material_in_force material;
    material.unknown = note.code_before == no_terrain_keyword;
    material.code = material.unknown ? unknown_material_code : note.code_before;
    return material;
}

void count_mesh(const byte_source& file, std::uint64_t input_size, const part_plan& plan, mesh_survey* survey) {
    survey->notes = count_all_parts(file, input_size, plan, false);
    const parts_total total = settle_parts(&survey->notes);
    survey->parts_in_input = total.parts;
    survey->error = total.error;
    survey->vertex_lines = total.counts.vertex_lines;
    survey->triangles = total.counts.face_records;
    // Only parts within the input get a survey, so notes may be longer than parts; later loops
    // stop at parts_in_input.
    survey->parts.assign(total.parts, part_survey());
}

line_kind survey_rare_line(const mesh_line& line, std::int64_t line_number, bool may_hold_zero, bool first_of_file,
                           part_survey* part) {
    if (may_hold_zero && std::memchr(line.text, 0, line.length) != nullptr) {
        note_fault(&part->lines_with_zero, line_number);
    }
    if (first_of_file) part->starts_as_utf16 = looks_like_utf16(line);
    const line_kind kind = classify_line(line);
    if (kind == line_kind::material) {
        // Every material line adds an entry, repeats too, so the last one is the material in force
        // at the part's end, even if its text was first seen earlier.
        part->material_lines.push_back(note_material(line, find_terrain_code(line), line_number, part));
    }
    return kind;
}

void settle_survey(mesh_survey* survey) {
    for (std::size_t index = 0; index < survey->parts_in_input; ++index) {
        part_note& note = survey->notes[index];
        const part_survey& part = survey->parts[index];
        note.lines = part.lines;
        note.has_material = !part.material_lines.empty();
        if (note.has_material) note.last_code = part.materials[last_material_of(part)].code;
    }
    // The first settling had no line counts or materials from this pass; this one gives each note
    // the lines_before used below.
    const parts_total total = settle_parts(&survey->notes);
    survey->lines = total.lines;
    // Each text is moved, once, from the part that names it first into the
    // mesh's materials, which never move: room for every part's is taken
    // at once, and only the pages filled are held.
    std::size_t most = 0;
    for (std::size_t index = 0; index < total.parts; ++index) most += survey->parts[index].materials.size();
    survey->materials.reserve(most);
    text_index material_entries;
    const material_text text_of{&survey->materials};
    long material = -1;  // the entry of the material in force, or -1 before the first
    for (std::size_t index = 0; index < total.parts; ++index) {
        const part_note& note = survey->notes[index];
        part_survey& part = survey->parts[index];
        append_faults(&survey->lines_with_zero, shift_fault_lines(part.lines_with_zero, note.lines_before));
        if (part.starts_as_utf16) survey->looks_like_utf16 = true;
        // Set before this part's own materials are merged, so it still names the last material
        // line of an earlier part. If part 0 has A then B, and part 1 has B then C, part 1 gets
        // entry_before 1 and mesh_entries 1, 2.
        part.entry_before = material;
        part.mesh_entries.resize(part.materials.size());
        for (std::size_t i = 0; i < part.materials.size(); ++i) {
            material_use& own = part.materials[i];
            long found = find_text(material_entries, own.text, text_of);
            if (found < 0) {
                found = static_cast<long>(survey->materials.size());
                own.first_line += note.lines_before;
                survey->materials.push_back(std::move(own));
                add_text(&material_entries, static_cast<std::size_t>(found), text_of);
            }
            part.mesh_entries[i] = static_cast<std::size_t>(found);
        }
        if (note.has_material) material = static_cast<long>(part.mesh_entries[last_material_of(part)]);
        part.materials = std::vector<material_use>();
        part.material_entries = text_index();
    }
}

// Adds to the totals rather than setting them, so it is to run once for a survey, after
// settle_survey and with the counts of the accepted drawing round.
void settle_triangles(mesh_survey* survey, const part_triangles* triangles) {
    // Those of an unknown material are counted by material only.
    const auto add = [survey](std::size_t entry, std::int64_t count) {
        material_use& material = survey->materials[entry];
        material.triangles += count;
        // An unknown material's code is the no-keyword marker, not a terrain code to index
        // code_triangles with.
        if (!is_unknown(material)) survey->code_triangles[material.code] += count;
    };
    for (std::size_t index = 0; index < survey->parts_in_input; ++index) {
        const part_survey& part = survey->parts[index];
        const part_triangles& own = triangles[index];
        if (part.entry_before >= 0) {
            add(static_cast<std::size_t>(part.entry_before), own.before_material);
        } else {
            survey->code_triangles[initial_terrain_code] += own.before_material;
            // These lines are already numbered in the whole file, so they are appended without a
            // shift.
            append_faults(&survey->faces_before_material, own.faces_before_material);
        }
        for (std::size_t i = 0; i < own.of_material.size(); ++i) add(part.mesh_entries[i], own.of_material[i]);
    }
}

}  // namespace objmap
