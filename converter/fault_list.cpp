/*
 * Keeps a fault's total apart from its first line numbers: the total counts every fault, while a
 * line with several is listed once. Lines have to be noted in rising order, since a repeat is
 * noticed only against the last line kept.
 */
#include "converter/fault_list.h"

#include "numbers/number_format.h"

namespace objmap {

void note_fault(fault_list* faults, std::int64_t line) {
    ++faults->count;
    if (faults->lines_kept > 0 && faults->lines[faults->lines_kept - 1] == line) return;
    if (faults->lines_kept < fault_lines_kept) faults->lines[faults->lines_kept++] = line;
    else faults->more_lines = true;
}

void append_faults(fault_list* faults, const fault_list& later) {
    // note_fault adds one for each line it is given, so the true total is worked out first and put
    // back at the end: 5 faults on 2 lines add 5, not 2.
    const std::int64_t count = faults->count + later.count;
    for (int i = 0; i < later.lines_kept; ++i) note_fault(faults, later.lines[i]);
    if (later.more_lines) faults->more_lines = true;
    faults->count = count;
}

fault_list shift_fault_lines(const fault_list& faults, std::int64_t lines_before) {
    fault_list shifted = faults;
    for (int i = 0; i < shifted.lines_kept; ++i) shifted.lines[i] += lines_before;
    return shifted;
}

std::string name_fault_lines(const fault_list& faults) {
    std::string lines;
    for (int i = 0; i < faults.lines_kept; ++i) {
        if (i > 0) lines += ", ";
        lines += number_text(faults.lines[i]);
    }
    if (faults.more_lines) lines += ", ...";
    return lines;
}

std::string number_text(std::int64_t value) {
    char text[integer_text_capacity];
    // The pointer format_integer returns ends the range, so no terminator is needed.
    return std::string(text, format_integer(value, text));
}

std::string count_of(std::int64_t count, const char* one, const char* many) {
    return number_text(count) + " " + (count == 1 ? one : many);
}

}  // namespace objmap
