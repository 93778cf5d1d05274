// objmap-preview: draws map.obj in the current directory seen from above and
// lists what the map would hold and what is wrong with it.
#include "preview/run_preview.h"

int main(int argc, char** argv) {
    return objmap::run_preview(argc - 1, argv + 1, OBJMAP_VERSION);
}
