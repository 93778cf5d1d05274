// generate_mesh SIDE SEED [uv] OUTPUT: writes a seeded terrain mesh of SIDE x SIDE
// vertices to OUTPUT; "uv" adds vt and vn lines and v/vt/vn face corners.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "bench/mesh_generator.h"

namespace {

void write_file(void* context, const char* data, std::size_t size) {
    if (std::fwrite(data, 1, size, static_cast<std::FILE*>(context)) != size) {
        std::fputs("generate_mesh: write failed\n", stderr);
        std::exit(1);
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4 && !(argc == 5 && std::strcmp(argv[3], "uv") == 0)) {
        std::fputs("usage: generate_mesh SIDE SEED [uv] OUTPUT\n", stderr);
        return 2;
    }
    objmap_bench::mesh_shape shape;
    shape.grid_side = std::atoi(argv[1]);
    shape.seed = std::strtoull(argv[2], nullptr, 10);
    shape.with_uv_normals = argc == 5;
    std::FILE* file = std::fopen(argv[argc - 1], "wb");
    if (file == nullptr) {
        std::perror(argv[argc - 1]);
        return 1;
    }
    objmap_bench::text_sink sink;
    sink.context = file;
    sink.write = write_file;
    objmap_bench::generate_mesh(shape, sink);
    if (std::fclose(file) != 0) {
        std::perror(argv[argc - 1]);
        return 1;
    }
    return 0;
}
