#pragma once
// A count of something wrong in an input with the first lines that hold it,
// and the texts the programs list it in.
#include <cstdint>
#include <string>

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

// The first lines of a fault list, ", " between them, and ", ..." when a line
// past them holds one too.
std::string name_fault_lines(const fault_list& faults);

// The decimal text of a number.
std::string number_text(std::int64_t value);

// The number and what it counts, one or many: "1 triangle", "2 triangles".
std::string count_of(std::int64_t count, const char* one, const char* many);

}  // namespace objmap
