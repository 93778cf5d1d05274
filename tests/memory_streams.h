#pragma once
// In-memory stand-ins for map.obj, map.txt and the console, for tests.
#include <cstddef>
#include <string>

#include "converter/console.h"
#include "formats/mesh_line_reader.h"
#include "formats/terrain_mesh_writer.h"

namespace objmap_test {

struct memory_file {
    std::string bytes;
    const std::string* shared = nullptr;  // when set, read in place instead of bytes (no copy)
    std::size_t position = 0;
    std::size_t largest_read = static_cast<std::size_t>(-1);  // bytes a read may give at most
    int read_error_at = -1;      // a read starting at this position fails with EIO
    std::string after_rewind;    // when set, the content seen after the first rewind
    int rewinds = 0;
};

objmap::byte_source memory_source(memory_file* file);

struct memory_sink {
    std::string bytes;
    std::size_t room = static_cast<std::size_t>(-1);  // bytes accepted before ENOSPC
};

objmap::byte_sink memory_byte_sink(memory_sink* sink);

struct memory_console {
    std::string output;
    std::string error;
};

objmap::console memory_console_of(memory_console* console);

// The whole conversion of map_obj in memory, with a small input buffer so
// lines cross buffer refills.
struct conversion_outcome {
    int status = 0;
    std::string map_txt;
    std::string output;
    std::string error;
};
conversion_outcome convert_in_memory(const std::string& map_obj, std::size_t input_capacity = 0,
                                     std::size_t largest_read = static_cast<std::size_t>(-1));

}  // namespace objmap_test
