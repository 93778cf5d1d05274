#pragma once
// A count of something wrong in map.obj with the first lines that hold it,
// as the console and the page list them.
#include <cstdint>

namespace objmap {

// How many lines of a fault are kept, the first ones.
constexpr int fault_lines_kept = 10;

// How many, and the first lines that hold them (each line once); a list of
// one part's lines holds them counted in the part until settled.
struct fault_list {
    std::int64_t count = 0;
    std::int64_t lines[fault_lines_kept] = {};
    int lines_kept = 0;
    bool more_lines = false;  // a line past the kept ones holds one too
};

// Counts one of line (1-based) in faults.
void note_fault(fault_list* faults, std::int64_t line);

// Adds the faults of later lines to faults.
void append_faults(fault_list* faults, const fault_list& later);

// The list with first_line - 1 added to each of its lines: a part's list in the whole file's lines.
fault_list shift_fault_lines(const fault_list& faults, std::int64_t lines_before);

}  // namespace objmap
