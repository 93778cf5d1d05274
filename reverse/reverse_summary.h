#pragma once
// objmap-reverse's console text: what map.txt holds and what would not come
// back the same, each fault with its count and first lines as objmap-preview
// lists them.
#include <string>

#include "reverse/map_reversal.h"

namespace objmap {

// The records, the faces of each code with its material, the codes no
// keyword gives, the faces with an index outside the vertices, the infinite
// vertex values and those no single-precision value is written as; then
// whether objmap gives back the same map.txt.
std::string describe_reversal(const map_reversal& reversal);

}  // namespace objmap
