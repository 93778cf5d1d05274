#include "preview/waiting_faces.h"

namespace objmap {

namespace {

// A face takes at most a first byte, its line's step, its material and three
// indices, each at most ten bytes; one starts a block of its own when this
// much isn't left in the last.
constexpr std::size_t most_face_bytes = 1 + 10 + 10 + 3 * 10;

// The first block is small, for a part with a few waiting faces; each next
// one twice as large, up to 64 KiB.
std::size_t block_size(std::size_t block) { return std::size_t{256} << (block < 8 ? block : 8); }

// The first byte: the fields held (2 bits), whether the material follows and
// whether it is an unknown one, then the line's step from the last face's
// when it is 1 to 15, else 0 and the step follows.
constexpr unsigned material_follows = 4;
constexpr unsigned material_unknown = 8;
constexpr unsigned step_shift = 4;
constexpr std::uint64_t largest_short_step = 15;

std::uint8_t* write_number(std::uint8_t* at, std::uint64_t value) {
    while (value >= 0x80) {
        *at++ = static_cast<std::uint8_t>(value | 0x80);
        value >>= 7;
    }
    *at++ = static_cast<std::uint8_t>(value);
    return at;
}

const std::uint8_t* read_number(const std::uint8_t* at, std::uint64_t* value) {
    std::uint64_t number = 0;
    for (int shift = 0;; shift += 7) {
        const std::uint8_t byte = *at++;
        number |= std::uint64_t{byte & 0x7fu} << shift;
        if (byte < 0x80) break;
    }
    *value = number;
    return at;
}

// A change of either sign as a small number: 0, -1, 1, -2, ... as 0, 1, 2, 3, ...
// The change wraps as unsigned numbers do, so any two indices have one.
std::uint64_t fold_sign(std::uint64_t change) {
    return (change << 1) ^ (0 - (change >> 63));
}

std::uint64_t unfold_sign(std::uint64_t folded) { return (folded >> 1) ^ (0 - (folded & 1)); }

std::int64_t step_to(std::int64_t from, std::uint64_t change) {
    return static_cast<std::int64_t>(static_cast<std::uint64_t>(from) + change);
}

std::uint64_t change_from(std::int64_t from, std::int64_t to) {
    return static_cast<std::uint64_t>(to) - static_cast<std::uint64_t>(from);
}

}  // namespace

void add_waiting_face(waiting_faces* faces, const waiting_face& face) {
    if (faces->blocks.empty() || faces->used + most_face_bytes > block_size(faces->blocks.size() - 1)) {
        faces->blocks.emplace_back(new std::uint8_t[block_size(faces->blocks.size())]);
        faces->used = 0;
    }
    std::uint8_t* const start = faces->blocks.back().get() + faces->used;
    waiting_face& last = faces->last;
    const std::uint64_t step = change_from(last.line, face.line);
    const bool new_material = faces->count == 0 || face.code != last.code || face.unknown != last.unknown;
    unsigned first = static_cast<unsigned>(face.fields_held & 3);
    if (new_material) first |= material_follows | (face.unknown ? material_unknown : 0);
    if (step >= 1 && step <= largest_short_step) first |= static_cast<unsigned>(step) << step_shift;
    std::uint8_t* at = start;
    *at++ = static_cast<std::uint8_t>(first);
    if (first >> step_shift == 0) at = write_number(at, step);
    if (new_material) at = write_number(at, fold_sign(static_cast<std::uint64_t>(std::int64_t{face.code})));
    for (int i = 0; i < (face.fields_held & 3); ++i) {
        at = write_number(at, fold_sign(change_from(last.index[i], face.index[i])));
        last.index[i] = face.index[i];
    }
    last.line = face.line;
    last.fields_held = face.fields_held & 3;
    last.code = face.code;
    last.unknown = face.unknown;
    faces->used += static_cast<std::size_t>(at - start);
    ++faces->count;
}

waiting_face_reader read_waiting_faces(const waiting_faces& faces) {
    waiting_face_reader reader;
    reader.faces = &faces;
    reader.left = faces.count;
    return reader;
}

bool read_next_waiting_face(waiting_face_reader* reader, waiting_face* read) {
    if (reader->left == 0) return false;
    --reader->left;
    // A face was kept in the next block where it might not fit in this one.
    if (reader->at + most_face_bytes > block_size(reader->block)) {
        ++reader->block;
        reader->at = 0;
    }
    const std::uint8_t* const start = reader->faces->blocks[reader->block].get() + reader->at;
    const std::uint8_t* at = start;
    waiting_face& face = reader->last;
    const unsigned first = *at++;
    std::uint64_t step = first >> step_shift;
    if (step == 0) at = read_number(at, &step);
    face.line = step_to(face.line, step);
    face.fields_held = static_cast<int>(first & 3);
    if ((first & material_follows) != 0) {
        std::uint64_t code = 0;
        at = read_number(at, &code);
        face.code = static_cast<terrain_code>(static_cast<std::int64_t>(unfold_sign(code)));
        face.unknown = (first & material_unknown) != 0;
    }
    for (int i = 0; i < face.fields_held; ++i) {
        std::uint64_t change = 0;
        at = read_number(at, &change);
        face.index[i] = step_to(face.index[i], unfold_sign(change));
    }
    reader->at += static_cast<std::size_t>(at - start);
    *read = face;
    return true;
}

}  // namespace objmap
