// generate_slivers FACES SEED OUTPUT: writes a mesh of the preview's worst case
// to OUTPUT: 160,000 vertices over the unit square, low along z, and FACES
// one-corner face lines "f k", each the triangle (k, 2, 3) with the two held
// corners at the picture's left edge, so every face is a sliver from the left
// edge to a random vertex, most of them across the picture and under others.
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

constexpr int vertex_count = 160000;

std::uint64_t next(std::uint64_t* state) {
    // splitmix64: the same numbers on every machine.
    std::uint64_t z = (*state += 0x9e3779b97f4a7c15u);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9u;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebu;
    return z ^ (z >> 31);
}

double unit(std::uint64_t* state) { return static_cast<double>(next(state) >> 11) / 9007199254740992.0; }

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fputs("usage: generate_slivers FACES SEED OUTPUT\n", stderr);
        return 2;
    }
    const long faces = std::atol(argv[1]);
    std::uint64_t state = std::strtoull(argv[2], nullptr, 10);
    std::FILE* file = std::fopen(argv[3], "wb");
    if (file == nullptr) {
        std::perror(argv[3]);
        return 1;
    }
    std::fputs("v 0 0 0\nv 0 0.5 0\nv 0 0.501 0\n", file);
    for (int i = 3; i < vertex_count; ++i) {
        std::fprintf(file, "v %.4f %.4f %.5f\n", unit(&state), unit(&state), 0.01 * unit(&state));
    }
    std::fputs("usemtl plain\nf 1 2 3\n", file);
    for (long i = 0; i < faces; ++i) {
        std::fprintf(file, "f %d\n", 4 + static_cast<int>(next(&state) % (vertex_count - 3)));
    }
    if (std::fclose(file) != 0) {
        std::perror(argv[3]);
        return 1;
    }
    return 0;
}
