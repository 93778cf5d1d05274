#include "formats/mesh_line_parser.h"

#include "formats/number_reader.h"
#include "formats/text_scan.h"

namespace objmap {

void parse_vertex_line(const mesh_line& line, held_vertex* vertex) {
    const char* end = line.text + line.number_end;
    const char* p = line.text + (line.number_end > 0 ? 1 : 0);
    for (float& coordinate : vertex->coordinate) {
        p = read_coordinate_in(line.text, skip_white_space(p, end), end, &coordinate);
        if (p == nullptr) return;
    }
}

face_corners start_face_corners(const mesh_line& line, std::int64_t vertex_count) {
    face_corners corners;
    corners.begin = line.text;
    corners.end = line.text + line.number_end;
    corners.next = line.text + (line.number_end > 0 ? 1 : 0);
    corners.vertex_count = vertex_count;
    return corners;
}

bool read_face_corner(face_corners* corners, std::int64_t* index) {
    const char* end = corners->end;
    std::int64_t literal;
    const char* p = read_index_in(corners->begin, skip_white_space(corners->next, end), end, &literal);
    if (p == nullptr) {
        corners->next = end;
        return false;
    }
    if (p < end && *p == '/') {
        while (p < end && !is_white_space(*p) && *p != '\0') ++p;
    }
    corners->next = p;
    if (literal > 0) *index = literal - 1;
    else if (literal == 0) *index = -1;
    else *index = corners->vertex_count + literal;
    return true;
}

std::int64_t count_face_records(const mesh_line& line) {
    face_corners corners = start_face_corners(line, 0);
    std::int64_t corner_count = 0;
    std::int64_t index;
    while (read_face_corner(&corners, &index)) ++corner_count;
    return corner_count >= 3 ? corner_count - 2 : 1;
}

}  // namespace objmap
