#pragma once
// Seeded terrain meshes for the benchmarks: a square grid of heights from
// smooth value noise plus jitter, two triangles a cell, faces grouped by
// material in bands of rows. Integer arithmetic only, with our own random
// numbers and number formatting, so the same arguments give the same bytes on
// every compiler and library.
#include <cstddef>
#include <cstdint>
#include <string>

namespace objmap_bench {

struct mesh_shape {
    int grid_side = 100;            // vertices along each side of the square grid
    std::uint64_t seed = 1;
    bool with_uv_normals = false;   // vt and vn lines, and v/vt/vn face corners
};

// Where the generated text goes, in pieces of any size.
struct text_sink {
    void* context = nullptr;
    void (*write)(void* context, const char* data, std::size_t size) = nullptr;
};

// Writes the whole mesh to sink.
void generate_mesh(const mesh_shape& shape, text_sink sink);

// The whole mesh as one string, for the in-memory benchmarks.
std::string generate_mesh_text(const mesh_shape& shape);

}  // namespace objmap_bench
