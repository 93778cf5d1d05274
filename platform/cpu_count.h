#pragma once
// How many CPUs the process may use.

namespace objmap {

// How many CPUs this process may run on (its affinity mask); at least 1.
int count_usable_cpus();

}  // namespace objmap
