#include "reverse/run_reverse.h"

#include <algorithm>
#include <string>
#include <vector>

#include "converter/console_run.h"
#include "converter/run_outcome.h"
#include "converter/terrain_classification.h"
#include "converter/fault_list.h"
#include "reverse/map_reversal.h"
#include "reverse/reversal_in_parts.h"
#include "reverse/reverse_options.h"
#include "reverse/reverse_summary.h"
#include "platform/console_streams.h"
#include "platform/cpu_count.h"
#include "platform/error_text.h"
#include "platform/files.h"

namespace objmap {

namespace {

// map.txt is objmap's output and this program's input.
constexpr const char* map_name = output_file_name;

constexpr std::size_t input_capacity = std::size_t{1} << 20;
constexpr std::size_t output_capacity = std::size_t{1} << 20;

// Below this a map.txt is turned back on one thread: starting threads would cost more than they give.
constexpr std::uint64_t smallest_input_in_parts = std::uint64_t{4} << 20;

void show_text(const std::string& text) {
    write_standard_output(text.data(), text.size());
}

// Reports a failure of an output file and returns status_output_failed.
int report_output_error(const console& out, const char* name, int error) {
    report_file_error(out, name,
                      error == error_destination_is_input ? "is the same file as map.txt" : describe_error(error));
    return status_output_failed;
}

// Both outputs staged: the mesh written from map.txt, the library after it
// (it needs the codes met), both put in place only when whole.
// On every CPU the process may use when map.txt is large enough, else in one
// pass on the calling thread; both give the same bytes.
void reverse_input(int input_handle, staged_file* mesh, map_reversal* reversal) {
    std::uint64_t size = 0;
    const int cpus = count_usable_cpus();
    // A size that can't be measured only keeps the run in one pass, which needs none.
    if (cpus > 1 && measure_file(input_handle, &size) == 0 && size >= smallest_input_in_parts) {
        reversal_plan plan;
        plan.thread_count = static_cast<int>(
            std::min<std::uint64_t>(static_cast<std::uint64_t>(cpus), size / plan.part_size + 1));
        reverse_map_in_parts(file_byte_source(&input_handle), size, file_byte_sink(&mesh->handle),
                             reversed_library_name, plan, reversal);
        return;
    }
    std::vector<char> input_buffer(input_capacity);
    std::vector<char> output_buffer(output_capacity);
    reversal_buffers buffers;
    buffers.input = input_buffer.data();
    buffers.input_capacity = input_buffer.size();
    buffers.output = output_buffer.data();
    buffers.output_capacity = output_buffer.size();
    reverse_map(file_byte_source(&input_handle), file_byte_sink(&mesh->handle), reversed_library_name, buffers,
                reversal);
}

int reverse_into(const console& out, int input_handle, staged_file* mesh, staged_file* library) {
    map_reversal reversal;
    reverse_input(input_handle, mesh, &reversal);
    if (reversal.status == status_input_failed) {
        report_file_error(out, map_name, reversal.fault.empty() ? describe_error(reversal.error) : reversal.fault.c_str());
        return status_input_failed;
    }
    if (reversal.status != status_success) return report_output_error(out, reversed_mesh_name, reversal.error);
    show_text(describe_reversal(reversal));
    const std::string materials = make_material_library(reversal);
    int error = 0;
    byte_sink sink = file_byte_sink(&library->handle);
    if (!sink.write(sink.context, materials.data(), materials.size(), &error)) {
        return report_output_error(out, reversed_library_name, error);
    }
    // The library first: the mesh never names one that isn't there.
    error = place_staged_file(library);
    if (error != 0) return report_output_error(out, reversed_library_name, error);
    error = place_staged_file(mesh);
    if (error != 0) return report_output_error(out, reversed_mesh_name, error);
    const bool same = reversal.not_given.count == 0 &&
                      (reversal.codes.empty() || std::all_of(reversal.codes.begin(), reversal.codes.end(),
                                                             [](const code_use& use) {
                                                                 return keyword_of_code(use.code) != nullptr;
                                                             }));
    show_text(std::string("\nwritten: ") + reversed_mesh_name + " and " + reversed_library_name + " (" +
              count_of(static_cast<std::int64_t>(reversal.codes.size()), "material", "materials") + ")\n" +
              "objmap turns " + reversed_mesh_name + ", renamed map.obj, back into this map.txt" +
              (same ? "\n" : ", apart from the lines listed above\n"));
    return status_success;
}

int reverse_files(const console& out, void*) {
    int input_handle = -1;
    int error = open_input_file(map_name, &input_handle);
    if (error != 0) {
        report_file_error(out, map_name, describe_error(error));
        return status_input_failed;
    }
    staged_file mesh;
    staged_file library;
    int status = status_output_failed;
    error = create_staged_file(reversed_mesh_name, input_handle, &mesh);
    if (error != 0) {
        report_output_error(out, reversed_mesh_name, error);
    } else if ((error = create_staged_file(reversed_library_name, input_handle, &library)) != 0) {
        report_output_error(out, reversed_library_name, error);
    } else {
        status = reverse_into(out, input_handle, &mesh, &library);
    }
    // Whatever wasn't put in place goes.
    discard_staged_file(&mesh);
    discard_staged_file(&library);
    (void)close_file(input_handle);  // read-only: nothing to lose
    return status;
}

}  // namespace

int run_reverse(int count, const char* const* arguments, const char* version) {
    const int hold_error = hold_console_streams();
    prepare_console();
    reverse_options options;
    command_line line;
    line.program = "objmap-reverse";
    line.read = read_reverse_options(count, arguments, &options, &line.error);
    line.help = options.help;
    line.version = options.version;
    int status = status_success;
    if (answer_command_line(line, reverse_help_text(), version, &status)) return status;
    show_text("objmap-reverse: map.txt back into an OBJ mesh\n\n");
    flush_standard_output();  // shown while map.txt is read
    return run_then_prompt(standard_console(), hold_error, reverse_files, nullptr);
}

}  // namespace objmap
