// objmap: converts map.obj in the current directory into map.txt.
#include "converter/run_converter.h"

int main() {
    return objmap::run_converter();
}
