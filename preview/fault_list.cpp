/*
 * Keeps a full count beside a bounded list of lines, relying on lines coming in file order: a
 * repeat is spotted only against the last line kept.
 */
#include "preview/fault_list.h"

namespace objmap {

void note_fault(fault_list* faults, std::int64_t line) {
    ++faults->count;
    if (faults->lines_kept > 0 && faults->lines[faults->lines_kept - 1] == line) return;
    if (faults->lines_kept < fault_lines_kept) faults->lines[faults->lines_kept++] = line;
    else faults->more_lines = true;
}

void append_faults(fault_list* faults, const fault_list& later) {
    // Taken before the loop and put back after it, because note_fault counts one for each listed
    // line, while count may be higher.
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

}  // namespace objmap
