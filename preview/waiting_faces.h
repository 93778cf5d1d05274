#pragma once
// The face lines of a part that wait for the indices held before it. A file
// may hold millions of them (`f k` after `f a b c`, the rest held), so each
// is kept as its change from the one before: its line's step, the indices it
// supplies, and its material only where that changes; about three bytes for
// such a line, where a record of its own took 40.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "formats/mesh_records.h"

namespace objmap {

// A face line waiting for the indices held before its part.
struct waiting_face {
    std::int64_t line = 0;
    std::int64_t index[3] = {};
    int fields_held = 0;  // index[i] for i below this (at most 2) is the line's own
    terrain_code code = 0;
    bool unknown = false;
};

// A part's waiting faces in file order, in blocks that never move: adding
// one copies none of those before.
struct waiting_faces {
    std::vector<std::unique_ptr<std::uint8_t[]>> blocks;
    std::size_t used = 0;  // bytes of the last block taken
    std::int64_t count = 0;
    waiting_face last;  // the one added last, as the next is kept against it
};

// Adds a face after those added before; its indices at or past fields_held
// are not kept.
void add_waiting_face(waiting_faces* faces, const waiting_face& face);

// A reading of a part's waiting faces from the first, in the order added.
struct waiting_face_reader {
    const waiting_faces* faces = nullptr;
    std::size_t block = 0;
    std::size_t at = 0;
    std::int64_t left = 0;
    waiting_face last;  // the one read last, as the next was kept against it
};

waiting_face_reader read_waiting_faces(const waiting_faces& faces);

// Reads the next face into *face, its indices at or past fields_held left
// as those of an earlier one; false after the last.
bool read_next_waiting_face(waiting_face_reader* reader, waiting_face* face);

}  // namespace objmap
