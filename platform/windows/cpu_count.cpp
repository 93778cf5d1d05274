#include "platform/cpu_count.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

namespace objmap {

int count_usable_cpus() {
    DWORD_PTR process_mask = 0;
    DWORD_PTR system_mask = 0;
    if (GetProcessAffinityMask(GetCurrentProcess(), &process_mask, &system_mask)) {
        int count = 0;
        for (; process_mask != 0; process_mask &= process_mask - 1) ++count;
        if (count > 0) return count;
    }
    // No mask to read (more CPUs than it holds): all of them.
    SYSTEM_INFO system;
    GetSystemInfo(&system);
    return system.dwNumberOfProcessors > 0 ? static_cast<int>(system.dwNumberOfProcessors) : 1;
}

}  // namespace objmap
