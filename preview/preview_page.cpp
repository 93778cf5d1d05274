#include "preview/preview_page.h"

#include "preview/preview_summary.h"
#include "preview/relief_shading.h"

namespace objmap {

namespace {

std::string hex_colour(rgb_colour colour) {
    const char digits[] = "0123456789abcdef";
    std::string text = "#";
    for (std::uint8_t channel : {colour.red, colour.green, colour.blue}) {
        text += digits[channel >> 4];
        text += digits[channel & 15];
    }
    return text;
}

std::string swatch(rgb_colour colour) {
    return "<span class=\"swatch\" style=\"background:" + hex_colour(colour) + "\"></span>";
}

std::string legend_row(rgb_colour colour, const std::string& name, const std::string& what, std::int64_t triangles) {
    return "<tr><td>" + swatch(colour) + "</td><td>" + name + "</td><td>" + what + "</td><td class=\"count\">" +
           number_text(triangles) + "</td></tr>\n";
}

std::string fault_row(const std::string& what, const fault_list& faults) {
    std::string row = "<tr><td>" + what + "</td><td class=\"count\">" + number_text(faults.count) + "</td><td>";
    if (faults.count > 0) row += (faults.lines_kept == 1 ? "line " : "lines ") + name_fault_lines(faults);
    return row + "</td></tr>\n";
}

}  // namespace

std::string encode_base64(const std::string& data) {
    const char digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string text;
    text.reserve((data.size() + 2) / 3 * 4);
    std::size_t i = 0;
    for (; i + 3 <= data.size(); i += 3) {
        const std::uint32_t group = std::uint32_t{static_cast<std::uint8_t>(data[i])} << 16 |
                                    std::uint32_t{static_cast<std::uint8_t>(data[i + 1])} << 8 |
                                    static_cast<std::uint8_t>(data[i + 2]);
        for (int shift = 18; shift >= 0; shift -= 6) text += digits[(group >> shift) & 63];
    }
    const std::size_t left = data.size() - i;
    if (left > 0) {
        std::uint32_t group = std::uint32_t{static_cast<std::uint8_t>(data[i])} << 16;
        if (left == 2) group |= std::uint32_t{static_cast<std::uint8_t>(data[i + 1])} << 8;
        text += digits[(group >> 18) & 63];
        text += digits[(group >> 12) & 63];
        text += left == 2 ? digits[(group >> 6) & 63] : '=';
        text += '=';
    }
    return text;
}

std::string escape_html(const std::string& text) {
    const char digits[] = "0123456789ABCDEF";
    std::string escaped;
    for (const char c : text) {
        const unsigned byte = static_cast<unsigned char>(c);
        if (c == '&') {
            escaped += "&amp;";
        } else if (c == '<') {
            escaped += "&lt;";
        } else if (c == '>') {
            escaped += "&gt;";
        } else if (c == '"') {
            escaped += "&quot;";
        } else if (byte == 0x7f) {
            escaped += "&#x2421;";
        } else if (byte < 0x20) {
            // The control pictures, U+2400 on, in the same order.
            escaped += std::string("&#x24") + digits[byte >> 4] + digits[byte & 15] + ";";
        } else {
            escaped += c;
        }
    }
    return escaped;
}

std::string make_preview_page(const mesh_survey& survey, const mesh_faults& faults, std::int64_t vertex_count,
                              const picture_view& view, const std::string& png) {
    std::string page =
        "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n<title>map.obj preview</title>\n"
        "<style>\n"
        "body { font-family: sans-serif; margin: 1em 2em; }\n"
        "img { border: 1px solid #888; max-width: 100%; image-rendering: pixelated; }\n"
        "table { border-collapse: collapse; margin-bottom: 1em; }\n"
        "td, th { padding: 2px 10px; text-align: left; vertical-align: middle; }\n"
        "td.count { text-align: right; }\n"
        ".swatch { display: inline-block; width: 1.4em; height: 1em; border: 1px solid #444; }\n"
        "</style>\n</head>\n<body>\n<h1>map.obj seen from above</h1>\n<p>";
    page += count_of(vertex_count, "vertex", "vertices") + ", " + count_of(survey.triangles, "triangle", "triangles") +
            ", seen from " +
            name_view(view) + "; " + number_text(view.width) + " x " + number_text(view.height) +
            " pixels. Each triangle has the colour of its terrain code, lighter where it faces the top left, "
            "darker where it faces away; where triangles overlap, the highest is shown. Black is no triangle.</p>\n";
    page += "<p><img alt=\"map.obj seen from above\" width=\"" + number_text(view.width) + "\" height=\"" +
            number_text(view.height) + "\" src=\"data:image/png;base64," + encode_base64(png) + "\"></p>\n";
    page += "<h2>Legend</h2>\n<table>\n<tr><th></th><th>code</th><th>material keywords</th><th>triangles</th></tr>\n";
    for (terrain_code code = 0; code < terrain_code_count; ++code) {
        if (survey.code_triangles[code] == 0) continue;
        page += legend_row(terrain_colour(code), number_text(code), name_terrain_keywords(code),
                           survey.code_triangles[code]);
    }
    for (const unknown_material& material : survey.unknown) {
        page += legend_row(unknown_material_colour, "0 (unknown)",
                           "<code>" + escape_html(material.text) + "</code> (first on line " +
                               number_text(material.first_line) + ")",
                           material.triangles);
    }
    page += "</table>\n<h2>Faults</h2>\n<table>\n<tr><th>triangles</th><th>count</th><th>first lines</th></tr>\n";
    page += fault_row("with an index outside the " + count_of(vertex_count, "vertex", "vertices"),
                      faults.kind[fault_outside]);
    page += fault_row("with two equal indices", faults.kind[fault_degenerate]);
    if (faults.kind[fault_infinite].count > 0) {
        page += fault_row("with an infinite coordinate", faults.kind[fault_infinite]);
    }
    page += "</table>\n<p>Faulty triangles are not drawn. Unknown materials get code 0 in map.txt, as ocean does.</p>\n"
            "</body>\n</html>\n";
    return page;
}

}  // namespace objmap
