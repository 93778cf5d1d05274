#pragma once
// In-memory stand-ins for map.obj, map.txt and the console, for tests.
#include <atomic>
#include <cstddef>
#include <string>
#include <vector>

#include "converter/console.h"
#include "converter/conversion.h"
#include "formats/mesh_line_reader.h"
#include "formats/terrain_mesh_writer.h"

namespace objmap_test {

struct memory_file {
    std::string bytes;
    const std::string* shared = nullptr;  // when set, read in place instead of bytes (no copy)
    // Reads, positioned ones too, give at most these many bytes, in turn (0:
    // as many as asked), so lines, CR LF pairs and the byte order mark are
    // split; each pass starts the cycle again. Empty: every read gives as many
    // as asked.
    std::vector<std::size_t> read_lengths;
    int read_error_at = -1;      // a read starting at this position fails with EIO, and a positioned read reaching it
    std::string after_rewind;    // when set, the content seen after the first rewind
    std::size_t position = 0;
    std::atomic<std::size_t> reads{0};
    int rewinds = 0;
};

objmap::byte_source memory_source(memory_file* file);

struct memory_sink {
    std::string bytes;
    std::size_t room = static_cast<std::size_t>(-1);  // bytes accepted before ENOSPC
    int refused = 0;  // when set, the error of making it, for the conversion in parts
};

objmap::byte_sink memory_byte_sink(memory_sink* sink);

struct memory_console {
    std::string output;
    std::string error;
};

objmap::console memory_console_of(memory_console* console);

struct conversion_outcome {
    int status = 0;
    std::string map_txt;
    std::string output;
    std::string error;
};

// The conversion of file into sink in one part on the calling thread, through
// buffers of exactly these sizes, each its own heap block so a sanitizer sees
// any overrun. The defaults are the smallest buffers: lines cross refills,
// records flush often, console text waits for its turn.
conversion_outcome convert_in_memory(memory_file* file, memory_sink* sink,
                                     std::size_t input_capacity = objmap::minimum_input_capacity,
                                     std::size_t output_capacity = objmap::longest_record,
                                     std::size_t console_capacity = 40);

// The conversion of file in parts, as the plan says, into sink.
conversion_outcome convert_in_parts_in_memory(memory_file* file, memory_sink* sink, const objmap::part_plan& plan);

}  // namespace objmap_test
