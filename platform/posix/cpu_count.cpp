#include "platform/cpu_count.h"

#include <sched.h>

#include <thread>

namespace objmap {

int count_usable_cpus() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (::sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0) return CPU_COUNT(&set);
    // No mask to read (more CPUs than it holds): all of them.
    const unsigned all = std::thread::hardware_concurrency();
    return all > 0 ? static_cast<int>(all) : 1;
}

}  // namespace objmap
