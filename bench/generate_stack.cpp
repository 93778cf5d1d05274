// generate_stack LAYERS OUTPUT: writes a mesh of large triangles to OUTPUT,
// each over the same half of the picture and each higher than the one
// before it, so that drawn in file order every one would be drawn whole.
#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fputs("usage: generate_stack LAYERS OUTPUT\n", stderr);
        return 2;
    }
    const long layers = std::atol(argv[1]);
    std::FILE* file = std::fopen(argv[2], "wb");
    if (file == nullptr) {
        std::perror(argv[2]);
        return 1;
    }
    for (long i = 0; i < layers; ++i) {
        const double z = 0.001 * static_cast<double>(i);
        std::fprintf(file, "v -1 -1 %.3f\nv 3 -1 %.3f\nv -1 3 %.3f\n", z, z, z);
    }
    std::fputs("usemtl plain\n", file);
    for (long i = 0; i < layers; ++i) std::fprintf(file, "f %ld %ld %ld\n", 3 * i + 1, 3 * i + 2, 3 * i + 3);
    if (std::fclose(file) != 0) {
        std::perror(argv[2]);
        return 1;
    }
    return 0;
}
