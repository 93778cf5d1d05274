// Micro-benchmarks of the hot pieces over generated terrain meshes held in
// memory. Each piece reports per_item, the time of one item (named in the
// benchmark's label); the whole passes report GB_per_s of input (decimal gigabytes).
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

#include "bench/mesh_generator.h"
#include "converter/mesh_passes.h"
#include "numbers/coordinate_text.h"
#include "formats/line_kind.h"
#include "formats/mesh_line_parser.h"
#include "tests/memory_streams.h"
#include "formats/mesh_line_reader.h"
#include "numbers/number_format.h"
#include "numbers/number_reader.h"
#include "formats/terrain_mesh_writer.h"
#include "numbers/text_scan.h"
#if defined(OBJMAP_BENCH_PREVIEW)
#include "preview/mesh_survey.h"
#include "preview/vertex_gathering.h"
#endif

namespace {

// About 50 MB each, like the smaller mesh of the end-to-end benchmark.
const std::string& plain_mesh() {
    static const std::string text = objmap_bench::generate_mesh_text({780, 1, false});
    return text;
}

const std::string& uv_normal_mesh() {
    static const std::string text = objmap_bench::generate_mesh_text({490, 1, true});
    return text;
}

// The plain mesh's lines of one kind alone ('v' or 'f'): what a pass spends on each kind.
std::string lines_of_kind(const std::string& text, char kind) {
    std::string kept;
    for (std::size_t line = 0; line < text.size();) {
        std::size_t feed = text.find('\n', line);
        if (feed == std::string::npos) feed = text.size() - 1;
        if (text[line] == kind && text[line + 1] == ' ') kept.append(text, line, feed + 1 - line);
        line = feed + 1;
    }
    return kept;
}

const std::string& plain_vertex_lines() {
    static const std::string text = lines_of_kind(plain_mesh(), 'v');
    return text;
}

const std::string& plain_face_lines() {
    static const std::string text = lines_of_kind(plain_mesh(), 'f');
    return text;
}

// 0: the plain mesh, 1: the mesh with vt/vn lines, 2 and 3: the plain mesh's
// vertex lines alone and its face lines alone.
const std::string& mesh_of(int variant) {
    if (variant == 2) return plain_vertex_lines();
    if (variant == 3) return plain_face_lines();
    return variant == 0 ? plain_mesh() : uv_normal_mesh();
}

const char* mesh_label(int variant) {
    const char* const labels[] = {"plain mesh", "mesh with vt/vn", "plain mesh's vertex lines", "plain mesh's face lines"};
    return labels[variant];
}

// The same buffer sizes as the tool itself.
constexpr std::size_t buffer_size = std::size_t{1} << 20;

bool discard_bytes(void*, const char* data, std::size_t, int*) {
    benchmark::DoNotOptimize(data);
    return true;
}

objmap::byte_sink discarding_sink() {
    objmap::byte_sink sink;
    sink.write = discard_bytes;
    return sink;
}

void discard_text(void*, const char*, std::size_t) {}

objmap::console discarding_console() {
    objmap::console out;
    out.write_output = discard_text;
    out.write_error = discard_text;
    return out;
}

// Counter that shows the time of one item, such as "11.1ns": the inverse of
// the rate of items.
benchmark::Counter time_per_item(std::size_t items_per_iteration) {
    return benchmark::Counter(static_cast<double>(items_per_iteration),
                              benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

benchmark::Counter gigabytes_per_second(std::size_t bytes_per_iteration) {
    return benchmark::Counter(static_cast<double>(bytes_per_iteration) * 1e-9,
                              benchmark::Counter::kIsIterationInvariantRate);
}

// Reads the three coordinates of a vertex line as read_coordinate_in reads
// them in the line (it may look at the whole line), each passed to use.
template <typename Use>
void read_line_coordinates(const objmap::mesh_line& line, Use use) {
    const char* end = line.text + line.number_end;
    const char* p = line.text + 1;
    for (int i = 0; i < 3; ++i) {
        float value;
        p = objmap::read_coordinate_in(line.text, objmap::skip_white_space(p, end), end, &value);
        use(value);
    }
}

// Parsed vertices and faces kept for the record writing: few enough to stay in the cache.
constexpr std::size_t held_record_count = 4096;

// The vertex and face lines of a mesh, as the reader cuts them, copied out
// one after another so they stay valid.
struct mesh_lines {
    std::string arena;
    std::vector<objmap::mesh_line> vertex;
    std::vector<objmap::mesh_line> face;
    std::vector<float> coordinates;  // in file order
    std::vector<objmap::held_vertex> vertices;  // the first held_record_count vertex lines, parsed
    std::vector<objmap::held_face> faces;        // the first held_record_count face lines, parsed
    std::size_t corners = 0;
};

void fill_lines(int variant, mesh_lines* lines) {
    const std::string& text = mesh_of(variant);
    std::vector<char> buffer(buffer_size);
    objmap_test::memory_file file;
    file.shared = &text;
    objmap::mesh_input input;
    objmap::open_mesh_input(&input, objmap_test::memory_source(&file), buffer.data(), buffer.size());
    struct kept { objmap::line_kind kind; std::size_t offset; objmap::mesh_line line; };
    std::vector<kept> kept_lines;
    objmap::mesh_line line;
    while (objmap::read_mesh_line(&input, &line)) {
        const objmap::line_kind kind = objmap::classify_line(line);
        if (kind != objmap::line_kind::vertex && kind != objmap::line_kind::face) continue;
        kept_lines.push_back({kind, lines->arena.size(), line});
        lines->arena.append(line.text, line.length);
        lines->arena.push_back('\n');
    }
    for (kept& k : kept_lines) {
        k.line.text = lines->arena.data() + k.offset;
        if (k.kind == objmap::line_kind::vertex) {
            lines->vertex.push_back(k.line);
            read_line_coordinates(k.line, [&](float value) { lines->coordinates.push_back(value); });
            if (lines->vertices.size() < held_record_count) {
                lines->vertices.emplace_back();
                objmap::parse_vertex_line(k.line, &lines->vertices.back());
            }
        } else {
            lines->face.push_back(k.line);
            objmap::face_corners corners = objmap::start_face_corners(k.line, 0);
            objmap::index_text index;
            while (objmap::read_face_corner(&corners, &index)) ++lines->corners;
            if (lines->faces.size() < held_record_count) {
                lines->faces.emplace_back();
                corners = objmap::start_face_corners(k.line, 0);
                objmap::read_face_corners(&corners, lines->faces.back().index, 3);
            }
        }
    }
}

const mesh_lines& lines_of(int variant) {
    static mesh_lines cache[2];
    static bool filled[2] = {false, false};
    if (!filled[variant]) fill_lines(variant, &cache[variant]);
    filled[variant] = true;
    return cache[variant];
}

// Line splitting: read_mesh_line over the whole mesh, through a 1 MiB buffer.
void line_splitting(benchmark::State& state) {
    const std::string& text = mesh_of(static_cast<int>(state.range(0)));
    std::vector<char> buffer(buffer_size);
    std::size_t line_count = 0;
    for (auto _ : state) {
        objmap_test::memory_file file;
        file.shared = &text;
        objmap::mesh_input input;
        objmap::open_mesh_input(&input, objmap_test::memory_source(&file), buffer.data(), buffer.size());
        objmap::mesh_line line;
        line_count = 0;
        while (objmap::read_mesh_line(&input, &line)) {
            benchmark::DoNotOptimize(line.text);
            ++line_count;
        }
    }
    state.SetLabel("item: line");
    state.counters["per_item"] = time_per_item(line_count);
}
BENCHMARK(line_splitting)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Number reading: every coordinate of the vertex lines, read as the vertex
// line parser reads it (read_coordinate_in, which may look at the whole line).
void number_reading(benchmark::State& state) {
    const mesh_lines& lines = lines_of(0);
    std::size_t count = 0;
    for (auto _ : state) {
        count = 0;
        for (const objmap::mesh_line& line : lines.vertex) {
            read_line_coordinates(line, [&](float value) {
                benchmark::DoNotOptimize(value);
                ++count;
            });
        }
    }
    state.SetLabel("item: coordinate");
    state.counters["per_item"] = time_per_item(count);
}
BENCHMARK(number_reading)->Unit(benchmark::kMillisecond);

// Coordinate text reading: every coordinate of the vertex lines read straight
// into its record text, as the vertex line parser reads it.
void coordinate_text_reading(benchmark::State& state) {
    const mesh_lines& lines = lines_of(0);
    char text[objmap::coordinate_text_capacity];
    std::size_t count = 0;
    for (auto _ : state) {
        count = 0;
        for (const objmap::mesh_line& line : lines.vertex) {
            const char* end = line.text + line.number_end;
            const char* p = line.text + 1;
            for (int i = 0; i < 3; ++i) {
                char* text_end;
                p = objmap::read_coordinate_text(line.text, objmap::skip_white_space(p, end), end, text, &text_end);
                benchmark::DoNotOptimize(text_end);
                benchmark::ClobberMemory();
                ++count;
            }
        }
    }
    state.SetLabel("item: coordinate");
    state.counters["per_item"] = time_per_item(count);
}
BENCHMARK(coordinate_text_reading)->Unit(benchmark::kMillisecond);

// Number formatting: format_coordinate of every coordinate the mesh holds.
void number_formatting(benchmark::State& state) {
    const std::vector<float>& values = lines_of(0).coordinates;
    char text[objmap::coordinate_text_capacity];
    for (auto _ : state) {
        for (float value : values) {
            char* end = objmap::format_coordinate(value, text);
            benchmark::DoNotOptimize(end);
            benchmark::ClobberMemory();
        }
    }
    state.SetLabel("item: coordinate");
    state.counters["per_item"] = time_per_item(values.size());
}
BENCHMARK(number_formatting)->Unit(benchmark::kMillisecond);

// Face-corner reading: every corner of every face line, plain and v/vt/vn.
void face_corner_reading(benchmark::State& state) {
    const mesh_lines& lines = lines_of(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        for (const objmap::mesh_line& line : lines.face) {
            objmap::face_corners corners = objmap::start_face_corners(line, 0);
            objmap::index_text index;
            while (objmap::read_face_corner(&corners, &index)) benchmark::DoNotOptimize(index);
        }
    }
    state.SetLabel("item: corner");
    state.counters["per_item"] = time_per_item(lines.corners);
}
BENCHMARK(face_corner_reading)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Record writing: as many vertex records as the mesh has vertices, of its
// first vertices in turn, into a discarding sink through a 1 MiB buffer.
void vertex_record_writing(benchmark::State& state) {
    const mesh_lines& lines = lines_of(0);
    std::vector<char> buffer(buffer_size);
    const std::size_t records = lines.vertex.size();
    for (auto _ : state) {
        objmap::mesh_output output;
        objmap::open_mesh_output(&output, discarding_sink(), buffer.data(), buffer.size());
        for (std::size_t i = 0; i < records; ++i) {
            objmap::write_vertex_record(&output, lines.vertices[i % lines.vertices.size()]);
        }
        objmap::flush_mesh_output(&output);
    }
    state.SetLabel("item: vertex record");
    state.counters["per_item"] = time_per_item(records);
}
BENCHMARK(vertex_record_writing)->Unit(benchmark::kMillisecond);

// Record writing: as many face records as the mesh has face lines, of its
// first face lines in turn, with the codes of the material bands.
void face_record_writing(benchmark::State& state) {
    const mesh_lines& lines = lines_of(0);
    const std::size_t records = lines.face.size();
    std::vector<char> buffer(buffer_size);
    for (auto _ : state) {
        objmap::mesh_output output;
        objmap::open_mesh_output(&output, discarding_sink(), buffer.data(), buffer.size());
        for (std::size_t i = 0; i < records; ++i) {
            objmap::write_face_record(&output, static_cast<objmap::terrain_code>(i >> 16) & 15,
                                      lines.faces[i % lines.faces.size()]);
        }
        objmap::flush_mesh_output(&output);
    }
    state.SetLabel("item: face record");
    state.counters["per_item"] = time_per_item(records);
}
BENCHMARK(face_record_writing)->Unit(benchmark::kMillisecond);

// The translating pass alone over the whole in-memory mesh, output discarded.
void translating_pass(benchmark::State& state) {
    const std::string& text = mesh_of(static_cast<int>(state.range(0)));
    std::vector<char> input_buffer(buffer_size);
    std::vector<char> output_buffer(buffer_size);
    const objmap::console out = discarding_console();
    for (auto _ : state) {
        objmap_test::memory_file file;
        file.shared = &text;
        objmap::mesh_input input;
        objmap::open_mesh_input(&input, objmap_test::memory_source(&file), input_buffer.data(), input_buffer.size());
        objmap::mesh_output output;
        objmap::open_mesh_output(&output, discarding_sink(), output_buffer.data(), output_buffer.size());
        const objmap::mesh_counts seen = objmap::translate_mesh(&input, &output, 0, out);
        benchmark::DoNotOptimize(seen);
        objmap::flush_mesh_output(&output);
    }
    state.SetLabel(mesh_label(static_cast<int>(state.range(0))));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
    state.counters["GB_per_s"] = gigabytes_per_second(text.size());
}
BENCHMARK(translating_pass)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

// The counting pass alone over the whole in-memory mesh.
void counting_pass(benchmark::State& state) {
    const std::string& text = mesh_of(static_cast<int>(state.range(0)));
    std::vector<char> input_buffer(buffer_size);
    for (auto _ : state) {
        objmap_test::memory_file file;
        file.shared = &text;
        objmap::mesh_input input;
        objmap::open_mesh_input(&input, objmap_test::memory_source(&file), input_buffer.data(), input_buffer.size());
        const objmap::mesh_counts counts = objmap::count_mesh_lines(&input);
        benchmark::DoNotOptimize(counts);
    }
    state.SetLabel(mesh_label(static_cast<int>(state.range(0))));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
    state.counters["GB_per_s"] = gigabytes_per_second(text.size());
}
BENCHMARK(counting_pass)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

#if defined(OBJMAP_BENCH_PREVIEW)
// objmap-preview's vertex pass alone over the whole in-memory plain mesh, in
// parts on one worker, as on one CPU: the time of one vertex line (the
// face lines' parts are read too). The counting before it is not timed.
void vertex_pass(benchmark::State& state) {
    const std::string& text = plain_mesh();
    objmap_test::memory_file file;
    file.shared = &text;
    const objmap::byte_source source = objmap_test::memory_source(&file);
    const objmap::part_plan plan;
    std::int64_t vertices = 0;
    for (auto _ : state) {
        state.PauseTiming();
        int error = 0;
        source.rewind(source.context, &error);
        objmap::mesh_survey survey;
        objmap::count_mesh(source, text.size(), plan, &survey);
        source.rewind(source.context, &error);
        objmap::gathered_vertices gathered;
        objmap::run_failure failure;
        state.ResumeTiming();
        objmap::gather_vertices(source, plan, &survey, &gathered, &failure);
        vertices = gathered.count;
        benchmark::DoNotOptimize(gathered.coordinates.get());
    }
    state.SetLabel("item: vertex line");
    state.counters["per_item"] = time_per_item(static_cast<std::size_t>(vertices));
}
BENCHMARK(vertex_pass)->Unit(benchmark::kMillisecond);
#endif

}  // namespace

BENCHMARK_MAIN();
