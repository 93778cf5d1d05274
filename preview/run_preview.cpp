#include "preview/run_preview.h"

#include <string>
#include <vector>

#include "converter/console_run.h"
#include "converter/conversion.h"
#include "converter/run_outcome.h"
#include "preview/mesh_preview.h"
#include "preview/png_encoder.h"
#include "preview/preview_options.h"
#include "preview/preview_page.h"
#include "preview/preview_summary.h"
#include "platform/console_streams.h"
#include "platform/cpu_count.h"
#include "platform/files.h"

namespace objmap {

namespace {

void show_text(const std::string& text) {
    write_standard_output(text.data(), text.size());
}

// The picture and the page, each made under a temporary name beside its
// destination and put in place only once both are whole: a run that fails
// leaves the pair that was there before.
struct staged_pair {
    const char* name[2] = {picture_file_name, page_file_name};
    staged_file file[2];
};

// Reports name's failure in objmap's words for map.txt's and gives the run's status.
int report_output_error(const console& out, const char* name, int error) {
    run_failure failure = error == error_destination_is_input ? output_is_input() : output_failure(error);
    failure.file_name = name;
    return report_failure(out, failure);
}

// Creates both temporary files; reports each destination that can't be
// replaced (a folder, a read-only file, a link to map.obj) and then makes none.
int stage_pair(const console& out, staged_pair* pair, int input_handle) {
    int status = status_success;
    for (int i = 0; i < 2; ++i) {
        const int error = create_staged_file(pair->name[i], input_handle, &pair->file[i]);
        if (error != 0) status = report_output_error(out, pair->name[i], error);
    }
    if (status != status_success) {
        for (staged_file& file : pair->file) discard_staged_file(&file);
    }
    return status;
}

// Writes both files and puts them in place; on a failure reports it and
// leaves what is not yet placed as it was.
int place_pair(const console& out, staged_pair* pair, const std::string* bytes) {
    for (int i = 0; i < 2; ++i) {
        int error = 0;
        byte_sink sink = file_byte_sink(&pair->file[i].handle);
        if (!sink.write(sink.context, bytes[i].data(), bytes[i].size(), &error)) {
            for (staged_file& file : pair->file) discard_staged_file(&file);
            return report_output_error(out, pair->name[i], error);
        }
    }
    for (int i = 0; i < 2; ++i) {
        const int error = place_staged_file(&pair->file[i]);
        if (error != 0) {
            discard_staged_file(&pair->file[1]);
            return report_output_error(out, pair->name[i], error);
        }
    }
    return status_success;
}

// Reads map.obj, open as input_handle, into the picture; shows the summary,
// and writes the picture and the page.
int preview_mesh(const console& out, int input_handle, const preview_options& options) {
    std::uint64_t size = 0;
    const int error = measure_file(input_handle, &size);
    if (error != 0) return report_failure(out, input_failure(error));
    mesh_preview preview;
    // In parts on every CPU the process may use, whatever the size: drawing a
    // small mesh's large triangles may take longer than converting a large
    // one, so the picture's passes take every CPU even where the parts are
    // fewer (the passes over parts start no more workers than parts). On one
    // CPU too: the passes over the benchmark mesh in parts take fewer
    // instructions and less time than over it whole.
    part_plan plan = plan_in_parts(count_usable_cpus(), size);
    plan.thread_count = count_usable_cpus();
    make_mesh_preview(file_byte_source(&input_handle), size, options.long_side, options.up, options.flat, plan,
                      &preview);
    if (preview.failure.status != status_success) return report_failure(out, preview.failure);
    const picture_view& view = preview.view;
    show_text(describe_mesh(preview));
    staged_pair pair;
    int status = stage_pair(out, &pair, input_handle);
    if (status != status_success) return status;
    std::string bytes[2];
    if (!encode_png(view.width, view.height, preview.pixels.data(), count_usable_cpus(), &bytes[0])) {
        for (staged_file& file : pair.file) discard_staged_file(&file);
        return report_failure(out, run_failure{status_output_failed, picture_file_name, 0,
                                               "too large a picture to compress in memory"});
    }
    preview.pixels = std::vector<std::uint8_t>();
    bytes[1] = make_preview_page(preview, bytes[0]);
    status = place_pair(out, &pair, bytes);
    if (status != status_success) return status;
    show_text(std::string("\npicture: ") + picture_file_name + ", " + number_text(view.width) + " x " +
                      number_text(view.height) + " pixels, seen from " + name_view(view) +
                      "\npicture and legend: " + page_file_name + "\n");
    return status_success;
}

int preview_files(const console& out, void* options) {
    int input_handle = -1;
    const int error = open_input_file(input_file_name, &input_handle);
    if (error != 0) return report_failure(out, input_failure(error));
    const int status = preview_mesh(out, input_handle, *static_cast<const preview_options*>(options));
    (void)close_file(input_handle);  // read-only: nothing to lose
    return status;
}

}  // namespace

int run_preview(int count, const char* const* arguments, const char* version) {
    const int hold_error = hold_console_streams();
    prepare_console();
    preview_options options;
    command_line line;
    line.program = "objmap-preview";
    line.read = read_preview_options(count, arguments, &options, &line.error);
    line.help = options.help;
    line.version = options.version;
    int status = status_success;
    if (answer_command_line(line, preview_help_text(), version, &status)) return status;
    show_text("objmap-preview: map.obj seen from above\n\n");
    flush_standard_output();  // shown while the mesh is read
    return run_then_prompt(standard_console(), hold_error, preview_files, &options);
}

}  // namespace objmap
