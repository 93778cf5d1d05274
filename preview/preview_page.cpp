/*
 * Builds the preview as one HTML text that needs no other file, with the style inline and the PNG
 * as base64. make_preview_page appends to a single string strictly in the order of the document;
 * the helpers return a small piece or write straight into that string. A legend row is started,
 * its materials' cell filled, and then ended, in that order. A list inside it is opened by its
 * first item and closed by the code that holds the listed flag. Text that comes from the map
 * passes through escape_html before it enters a cell or an item.
 */
#include "preview/preview_page.h"

#include <algorithm>

#include "preview/preview_summary.h"
#include "preview/relief_shading.h"


namespace objmap {

namespace {

// Two digits for each channel, the high four bits first, so a channel of 10 becomes 0a and the
// text is always seven characters long.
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

// The text goes in as it is, since some callers pass markup such as a swatch: text from the map
// must be escaped before the call.
std::string cell(const std::string& text, const char* kind = nullptr) {
    return std::string(kind != nullptr ? "<td class=\"" + std::string(kind) + "\">" : "<td>") + text + "</td>";
}

// A list item of the legend, opening the list before the first (*listed false).
void add_list_item(std::string* page, bool* listed, const std::string& item) {
    // The flag belongs to the caller, who starts it at false for each list and writes the closing
    // tag after the last item.
    if (!*listed) *page += "<ul>";
    *listed = true;
    *page += "<li>";
    *page += item;
    *page += "</li>";
}

// A material of the map with its triangles and first line, as a list item.
void add_material_item(std::string* page, bool* listed, const material_use& material) {
    add_list_item(page, listed,
                  "<code>" + escape_html(name_material(material)) + "</code>: " + number_text(material.triangles) +
                      ", first on line " + number_text(material.first_line));
}

// A legend row up to its materials' cell, which the caller fills: a mesh
// may name hundreds of thousands, written straight into the page.
void start_legend_row(std::string* page, rgb_colour colour, const std::string& code, const std::string& keywords) {
    *page += "<tr>" + cell(swatch(colour)) + cell(code, "code") + cell(keywords) + "<td>";
}

// The rest of a legend row: its drawn and faulty triangles.
void end_legend_row(std::string* page, std::int64_t triangles, std::int64_t faulty) {
    *page += "</td>" + cell(number_text(triangles - faulty), "count") + cell(number_text(faulty), "count") +
             "</tr>\n";
}

// The map's own materials that gave a code, each with its triangles and first line.
void add_material_names(std::string* page, const mesh_survey& survey, terrain_code code) {
    bool listed = false;
    // These triangles have no material line to be named by, so a fixed phrase lists them, under
    // the code that holds before any material is set.
    if (code == initial_terrain_code && survey.faces_before_material.count > 0) {
        add_list_item(page, &listed, "before any material line: " + number_text(survey.faces_before_material.count));
    }
    for (const material_use& material : survey.materials) {
        if (material.code == code) add_material_item(page, &listed, material);
    }
    // With no item the list was never opened, so a closing tag here would have no partner.
    if (listed) *page += "</ul>";
}

// Fills the three columns of the warnings table. A warning without lines leaves the last two cells
// empty; one with a count of zero shows the 0 and leaves only the lines empty. A hint takes a row
// of its own across all three columns.
std::string warning_row(const mesh_warning& warning) {
    std::string row = "<tr>" + cell(escape_html(warning.what));
    if (!warning.has_lines) {
        row += cell("", "count") + cell("");
    } else {
        row += cell(number_text(warning.faults.count), "count");
        // Singular or plural follows the number of lines kept, not the count, because the lines
        // are what is listed after the word.
        row += cell(warning.faults.count == 0 ? ""
                                              : (warning.faults.lines_kept == 1 ? "line " : "lines ") +
                                                    name_fault_lines(warning.faults));
    }
    row += "</tr>\n";
    if (!warning.hint.empty()) row += "<tr class=\"hint\"><td colspan=\"3\">" + escape_html(warning.hint) + "</td></tr>\n";
    return row;
}

// The look of the page: the picture first, in proportion, at its own size or
// smaller when the window is (smoothed, so a large one doesn't streak), never
// taller than the window however the text wraps; beside it where there is
// room, else below it, the heading, the legend and the warnings.
const char page_style[] =
    "body { font-family: sans-serif; margin: 1em 2em; }\n"
    ".layout { display: flex; flex-wrap: wrap; gap: 1.5em 2.5em; align-items: flex-start; }\n"
    ".picture { flex: 1 1 30em; min-width: 0; margin: 0; }\n"
    ".picture img { display: block; width: auto; height: auto; max-width: 100%; "
    "max-height: calc(100vh - 2em - 2px); "
    "border: 1px solid #888; }\n"
    ".legend { flex: 0 1 38em; min-width: 0; }\n"
    ".legend h1 { margin-top: 0; }\n"
    "table { border-collapse: collapse; margin-bottom: 1.5em; }\n"
    "td, th { padding: 4px 8px; text-align: left; vertical-align: middle; border-bottom: 1px solid #ddd; }\n"
    "td.count, td.code { text-align: right; }\n"
    "tr.hint td { border-bottom: 1px solid #ddd; font-style: italic; padding-left: 2em; }\n"
    "ul { margin: 0; padding-left: 1.2em; }\n"
    ".swatch { display: inline-block; width: 3.5em; height: 2.2em; border: 1px solid #444; }\n"
    ".mark { display: inline-block; width: 1.6em; height: 1.6em; border-radius: 50%; background: #000; "
    "border: 0.3em solid #000; box-shadow: inset 0 0 0 0.35em #fff; margin: 0 0.95em; }\n";


}  // namespace

std::string encode_base64(const std::string& data) {
    const char digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string text;
    // The exact length of the result, as each started group of three bytes gives four characters:
    // 4 bytes give (4 + 2) / 3 * 4 = 8.
    text.reserve((data.size() + 2) / 3 * 4);
    std::size_t i = 0;
    for (; i + 3 <= data.size(); i += 3) {
        // Each byte is made unsigned before it is widened: where char is signed, a byte from 0x80
        // up would otherwise spread its sign over the bits of its neighbours.
        const std::uint32_t group = std::uint32_t{static_cast<std::uint8_t>(data[i])} << 16 |
                                    std::uint32_t{static_cast<std::uint8_t>(data[i + 1])} << 8 |
                                    static_cast<std::uint8_t>(data[i + 2]);
        // Takes the 24 bits six at a time from the top: the bytes of Man give the indices 19, 22,
        // 5 and 46, so TWFu.
        for (int shift = 18; shift >= 0; shift -= 6) text += digits[(group >> shift) & 63];
    }
    const std::size_t left = data.size() - i;
    // One or two bytes at the end are filled up with zero bits, and equals signs stand for the
    // missing characters: M alone gives TQ==, Ma gives TWE=.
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

// Works byte by byte. Bytes from 0x80 up pass unchanged, so UTF-8 sequences stay whole. The
// apostrophe passes too, so the result fits element text and attributes in double quotes.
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
            // Delete lies apart from the other control characters and so does its symbol; the
            // formula below only serves bytes under 0x20, such as 0x1b, which becomes U+241B.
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

// Uses the counts, the view and the warnings but not preview.pixels: run_preview frees those
// before this call to save memory, so the picture must come from png alone.
std::string make_preview_page(const mesh_preview& preview, const std::string& png) {
    const mesh_survey& survey = preview.survey;
    const mesh_faults& faults = preview.faults;
    const picture_view& view = preview.view;
    std::string page;
    // Room for the picture, the style and the text around them, and a line
    // for each material: the page is seldom copied as it grows.
    std::size_t room = (png.size() + 2) / 3 * 4 + sizeof page_style + 8192;
    // The 64 allows for the tags and numbers around a material's name. Escaping can make a name
    // longer than counted here; the string then simply grows.
    for (const material_use& material : survey.materials) room += material.text.size() + 64;
    page.reserve(room);
    page += "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
            "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
            "<title>map.obj preview</title>\n<style>\n";
    page += page_style;
    page += "</style>\n</head>\n<body>\n";
    // The width and height give the browser the picture's proportions, while the style decides the
    // size shown. Base64 has no quotes, so it can stand in the attribute unescaped.
    page += "<div class=\"layout\">\n<figure class=\"picture\"><img id=\"picture\" alt=\"map.obj seen from above\" "
            "width=\"" + number_text(view.width) + "\" height=\"" + number_text(view.height) +
            "\" src=\"data:image/png;base64," + encode_base64(png) + "\"></figure>\n<section class=\"legend\">\n";
    page += "<h1>map.obj seen from above</h1>\n<p>";
    page += count_of(preview.vertex_count, "vertex", "vertices") + ", " +
            count_of(survey.triangles, "triangle", "triangles") + ", seen from " + name_view(view) + "; " +
            number_text(view.width) + " x " + number_text(view.height) +
            " pixels. Each triangle has the colour of its terrain code, lit from the top left: lighter where the "
            "ground faces the light, darker where it faces away, a little lighter the higher it lies; flat ground "
            "halfway up has the legend's colour. Where triangles overlap, the highest is shown. Black is no "
            "triangle; a black and white ring marks a corner of a faulty triangle.</p>\n";
    page += "<h2>Legend</h2>\n<table>\n<tr><th></th><th>code</th><th>keywords</th>"
            "<th>the map's materials: triangles, first line</th><th>drawn</th><th>faulty</th></tr>\n";
    for (terrain_code code = 0; code < terrain_code_count; ++code) {
        // A code without triangles gets no row, even when a material line of the map gives that
        // code.
        if (survey.code_triangles[code] == 0) continue;
        start_legend_row(&page, terrain_colour(code), number_text(code), name_terrain_keywords(code));
        add_material_names(&page, survey, code);
        // The faulty triangles are part of the code's total, so the row's end subtracts them: 120
        // triangles with 3 faulty show as 117 drawn and 3 faulty.
        end_legend_row(&page, survey.code_triangles[code], faults.faulty_in_class[code]);
    }
    // Testing for an unknown material first means that the loop below adds at least one item, so
    // the list is surely open when its closing tag is written.
    if (std::any_of(survey.materials.begin(), survey.materials.end(), is_unknown)) {
        start_legend_row(&page, unknown_material_colour, "0", "no keyword: unknown, code 0 in map.txt as ocean");
        bool listed = false;
        // The total for the row is summed from the materials, as the rows above take theirs from
        // code_triangles, which is indexed by terrain code.
        std::int64_t unknown_triangles = 0;
        for (const material_use& material : survey.materials) {
            if (!is_unknown(material)) continue;
            add_material_item(&page, &listed, material);
            unknown_triangles += material.triangles;
        }
        page += "</ul>";
        end_legend_row(&page, unknown_triangles, faults.faulty_in_class[unknown_class]);
    }
    // One cell for the mark, one empty and one across four make up the table's six columns.
    page += "<tr><td><span class=\"mark\"></span></td><td></td><td colspan=\"4\">a corner of a faulty triangle "
            "(the triangle is not drawn)</td></tr>\n";
    page += "</table>\n<h2>Warnings</h2>\n<table>\n<tr><th></th><th>count</th><th>first lines</th></tr>\n";
    // The same list that describe_mesh prints, so the page and the console agree in wording and
    // order.
    for (const mesh_warning& warning : list_warnings(preview)) page += warning_row(warning);
    page += "</table>\n</section>\n</div>\n";
    page += "</body>\n</html>\n";
    return page;
}

}  // namespace objmap
