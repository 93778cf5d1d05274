#include "converter/run_converter.h"

#include "converter/console_run.h"
#include "converter/conversion.h"
#include "converter/output_write_out.h"
#include "converter/run_outcome.h"
#include "platform/console_streams.h"
#include "platform/cpu_count.h"
#include "platform/files.h"

namespace objmap {

namespace {

// Below this a mesh converts on one thread: starting threads would cost more than they give.
constexpr std::uint64_t smallest_input_in_parts = std::uint64_t{4} << 20;

// Reports a failed close; the run's status turns to failure unless it already is one.
void close_reported(int handle, run_failure (*failure_of)(int error), const console& out, int* status) {
    const int error = close_file(handle);
    if (error == 0) return;
    const int failure_status = report_failure(out, failure_of(error));
    if (*status == status_success) *status = failure_status;
}

// map.txt, once made, and its write-out as it is written.
struct map_txt {
    int* handle = nullptr;  // -1 until it is made
    output_write_out* write_out = nullptr;
    bool starts_write_out = false;  // for a large map.obj: a small map.txt goes out with its close
};

// Creates or empties map.txt: context is its map_txt.
int make_map_txt(void* context, byte_sink* sink) {
    const map_txt* made = static_cast<const map_txt*>(context);
    const int error = create_output_file(output_file_name, made->handle);
    if (error != 0) return error;
    if (!made->starts_write_out) {
        *sink = file_byte_sink(made->handle);
        return 0;
    }
    open_output_write_out(made->write_out, made->handle, start_system_thread);
    *sink = output_write_out_sink(made->write_out);
    return 0;
}

// On every CPU the process may use when the mesh is large enough, else in
// one part on the calling thread; both give the same bytes. *output_handle is
// map.txt's once it is made, else -1; its write-out is then write_out's.
int convert_input(int input_handle, int* output_handle, output_write_out* write_out, const console& out) {
    std::uint64_t size = 0;
    const int cpus = count_usable_cpus();
    // A size that can't be measured only keeps the run in one part, which needs none.
    if (measure_file(input_handle, &size) != 0) size = 0;
    const part_plan plan = cpus > 1 && size >= smallest_input_in_parts ? plan_in_parts(cpus, size) : one_part_plan();
    map_txt made;
    made.handle = output_handle;
    made.write_out = write_out;
    made.starts_write_out = size >= smallest_input_in_parts;
    output_maker maker;
    maker.context = &made;
    maker.make = make_map_txt;
    return convert_mesh(file_byte_source(&input_handle), size, maker, out, plan);
}

int convert_files(const console& out, void*) {
    int input_handle = -1;
    const int error = open_input_file(input_file_name, &input_handle);
    if (error != 0) return report_failure(out, input_failure(error));
    // Creating map.txt would empty it, and with it a map.obj it links to.
    if (is_same_file(output_file_name, input_handle)) {
        const int status = report_failure(out, output_is_input());
        (void)close_file(input_handle);  // read-only: nothing to lose
        return status;
    }
    int output_handle = -1;
    output_write_out write_out;
    int status = convert_input(input_handle, &output_handle, &write_out, out);
    close_output_write_out(&write_out);
    if (output_handle < 0) {
        (void)close_file(input_handle);  // read-only, and map.txt couldn't be made: nothing to lose
        return status;
    }
    close_reported(input_handle, input_failure, out, &status);
    close_reported(output_handle, output_failure, out, &status);
    return status;
}

}  // namespace

int run_converter() {
    const int hold_error = hold_console_streams();
    prepare_console();
    const console out = standard_console();
    show_banner(out);
    return run_then_prompt(out, hold_error, convert_files, nullptr);
}

}  // namespace objmap
