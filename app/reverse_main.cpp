// objmap-reverse: writes map.txt in the current directory back as an OBJ mesh
// that objmap converts into the same map.txt.
#include "reverse/run_reverse.h"

int main(int argc, char** argv) {
    return objmap::run_reverse(argc - 1, argv + 1, OBJMAP_VERSION);
}
