// objmap-preview's passes in memory: the colours at known places, the up
// axis, the summary's counts and lines, the same preview for every part size
// and thread count, the PNG encoder against zlib, and the options.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <limits>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "preview/depth_picture.h"
#include "platform/error_text.h"
#include "preview/mesh_preview.h"
#include "preview/picture_view.h"
#include "preview/png_encoder.h"
#include "preview/preview_options.h"
#include "preview/preview_summary.h"
#include "preview/relief_shading.h"
#include "preview/screen_corners.h"
#include "preview/stray_vertices.h"
#include "preview/vertex_gathering.h"
#include "preview/vertex_normals.h"
#include "preview/waiting_faces.h"
#include "formats/line_kind.h"
#include "formats/mesh_line_parser.h"
#include "tests/memory_streams.h"

#include <zlib.h>

namespace {

constexpr int axis_y_up = objmap::axis_y;

// The conversion's part size.
const std::uint64_t usual_part_size = objmap::part_plan().part_size;

// The plan of parts of part_size on threads workers.
objmap::part_plan plan_of(int threads, std::uint64_t part_size) {
    objmap::part_plan plan;
    plan.part_size = part_size;
    plan.thread_count = threads;
    return plan;
}

objmap::mesh_preview preview_of(const std::string& mesh, int up = -1, int long_side = 200, int threads = 1,
                                std::uint64_t part_size = usual_part_size, bool flat = false,
                                std::int64_t kept_limit = objmap::kept_by_picture,
                                std::int64_t large_limit = objmap::ranked_large_limit) {
    objmap_test::memory_file file;
    file.bytes = mesh;
    objmap::mesh_preview preview;
    objmap::make_mesh_preview(objmap_test::memory_source(&file), mesh.size(), long_side, up, flat,
                              plan_of(threads, part_size), &preview, kept_limit, large_limit);
    return preview;
}

std::string summary_of(const std::string& mesh) { return objmap::describe_mesh(preview_of(mesh)); }

objmap::rgb_colour pixel_at(const objmap::mesh_preview& preview, int x, int y) {
    const std::size_t at = 3 * (static_cast<std::size_t>(y) * preview.view.width + x);
    return {preview.pixels[at], preview.pixels[at + 1], preview.pixels[at + 2]};
}

// The pixel where a point of the mesh falls.
objmap::rgb_colour pixel_of_point(const objmap::mesh_preview& preview, float x, float y, float z) {
    const float point[3] = {x, y, z};
    const objmap::view_point at = objmap::project_point(preview.view, point);
    return pixel_at(preview, static_cast<int>(at.x), static_cast<int>(at.y));
}

// Whether colour is base shaded within the bounds: one factor for all three channels.
testing::AssertionResult is_shade_of(objmap::rgb_colour colour, objmap::rgb_colour base) {
    const int got[3] = {colour.red, colour.green, colour.blue};
    const int of[3] = {base.red, base.green, base.blue};
    int brightest = 0;
    for (int i = 1; i < 3; ++i) {
        if (of[i] > of[brightest]) brightest = i;
    }
    const double shade = static_cast<double>(got[brightest]) / of[brightest];
    const double lowest = objmap::darkest_shade * objmap::shade_of_height(0);
    const double highest = objmap::lightest_shade * objmap::shade_of_height(1);
    bool near = shade >= lowest - 0.01 && shade <= highest + 0.01;
    for (int i = 0; i < 3; ++i) near = near && std::fabs(got[i] - std::fmin(255, of[i] * shade)) <= 2.5;
    if (near) return testing::AssertionSuccess();
    return testing::AssertionFailure() << "(" << got[0] << ", " << got[1] << ", " << got[2] << ") is no shade of ("
                                       << of[0] << ", " << of[1] << ", " << of[2] << ")";
}

// Triangles side by side on the ground (y up), each in a cell of 10 along x,
// gently sloped; the last cell holds two overlapping ones, the higher first.
const char* const coloured_mesh =
    "v 0 0 0\nv 60 0 10\n"                                    // 1-2: the bounds
    "v 1 0 1\nv 9 0.5 1\nv 1 0.2 9\nf 3 4 5\n"                // 3-5: before any material
    "usemtl forest\nv 11 0 1\nv 19 0.5 1\nv 11 0.2 9\nf 6 7 8\n"
    "usemtl lava\nv 21 0 1\nv 29 0.5 1\nv 21 0.2 9\nf 9 10 11\n"
    "usemtl riverford\nv 31 0 1\nv 39 0.5 1\nv 31 0.2 9\nf 12 13 14\n"
    "usemtl snowy_plain\nv 41 0 1\nv 49 0.5 1\nv 41 0.2 9\nf 15 16 17\n"
    "usemtl snow\nv 51 1 1\nv 59 1.5 1\nv 51 1.2 9\nf 18 19 20\n"
    "usemtl desert\nv 50 -1 0\nv 60 -1 0\nv 50 -1 10\nv 60 -1 10\nf 21 22 24 23\n";

TEST(PreviewPicture, EachTriangleHasItsCodesColourAndTheBackgroundStays) {
    const objmap::mesh_preview preview = preview_of(coloured_mesh);
    ASSERT_EQ(preview.failure.status, 0);
    EXPECT_EQ(preview.view.up, objmap::axis_y);
    EXPECT_EQ(preview.view.width, 200);
    EXPECT_EQ(preview.view.height, 33);
    struct centre_case {
        float x;
        objmap::rgb_colour colour;
    };
    const centre_case cases[] = {
        {11.f / 3, objmap::terrain_colour(15)},  {11.f / 3 + 10, objmap::terrain_colour(11)},
        {11.f / 3 + 20, objmap::unknown_material_colour}, {11.f / 3 + 30, objmap::terrain_colour(8)},
        {11.f / 3 + 40, objmap::terrain_colour(3)}, {11.f / 3 + 50, objmap::terrain_colour(4)},
    };
    for (const centre_case& entry : cases) {
        SCOPED_TRACE(entry.x);
        EXPECT_TRUE(is_shade_of(pixel_of_point(preview, entry.x, 0, 11.f / 3), entry.colour));
    }
    // The desert lies below the snow: it shows only where the snow doesn't reach.
    EXPECT_TRUE(is_shade_of(pixel_of_point(preview, 59.5f, 0, 9.5f), objmap::terrain_colour(5)));
    for (float x : {0.5f, 9.7f, 19.7f, 29.7f, 39.7f, 49.7f}) {
        SCOPED_TRACE(x);
        const objmap::rgb_colour empty = pixel_of_point(preview, x, 0, 9.5f);
        EXPECT_EQ(empty.red + empty.green + empty.blue, 0);
    }
}

// Six large triangles stacked over one another, each smaller and higher
// than the one before and of a code of its own, along the same long side:
// the picture shows a ring of each, whatever order the file gives them in,
// in parts or whole, kept or drawn as read, smooth or flat. They are drawn
// highest first, so the reading order is the one of the six that makes
// the drawing pass over the most.
TEST(PreviewPicture, StackedLargeTrianglesInAnyOrderShowTheHighestWithItsCode) {
    struct layer {
        const char* material;
        objmap::rgb_colour colour;
    };
    // Sand lowest, where lighter would pass white.
    const layer layers[] = {{"desert", objmap::terrain_colour(5)},      {"riverford", objmap::terrain_colour(8)},
                            {"snowy_plain", objmap::terrain_colour(3)}, {"snow", objmap::terrain_colour(4)},
                            {"forest", objmap::terrain_colour(11)},     {"tar", objmap::unknown_material_colour}};
    // Layer i at height i: corners (i, i), (20 - i, i) and (i, 20 - i), and
    // the first again, for a second triangle over the first that holds its
    // other corners: it waits for them where a part starts at it.
    const auto stack_in = [&](const std::vector<int>& order) {
        std::string mesh;
        int vertices = 0;
        for (int i : order) {
            const std::string corner = std::to_string(i) + " " + std::to_string(i) + " " + std::to_string(i) + "\n";
            mesh += "v " + corner + "v " + std::to_string(20 - i) + " " + std::to_string(i) + " " +
                    std::to_string(i) + "\nv " + std::to_string(i) + " " + std::to_string(20 - i) + " " +
                    std::to_string(i) + "\nv " + corner;
            mesh += "usemtl " + std::string(layers[i].material) + "\n";
            mesh += "f " + std::to_string(vertices + 1) + " " + std::to_string(vertices + 2) + " " +
                    std::to_string(vertices + 3) + "\nf " + std::to_string(vertices + 4) + "\n";
            vertices += 4;
        }
        return mesh;
    };
    const std::vector<int> lowest_first = {0, 1, 2, 3, 4, 5};
    const std::vector<int> highest_first = {5, 4, 3, 2, 1, 0};
    const std::vector<int> shuffled = {2, 5, 0, 3, 1, 4};
    for (bool flat : {false, true}) {
        SCOPED_TRACE(flat ? "flat" : "smooth");
        // At 600 pixels the lower three are drawn in slices of rows, each a job of its own.
        const objmap::mesh_preview reference = preview_of(stack_in(highest_first), -1, 600, 1, usual_part_size, flat);
        ASSERT_EQ(reference.failure.status, 0);
        ASSERT_EQ(reference.view.up, objmap::axis_z);
        for (int i = 0; i < 6; ++i) {
            SCOPED_TRACE(layers[i].material);
            EXPECT_TRUE(is_shade_of(pixel_of_point(reference, i + 0.5f, i + 0.5f, 0), layers[i].colour));
            EXPECT_TRUE(is_shade_of(pixel_of_point(reference, 19.5f - 2 * i, i + 0.2f, 0), layers[i].colour));
        }
        for (const std::vector<int>* order : {&lowest_first, &highest_first, &shuffled}) {
            for (int threads : {1, 3}) {
                for (std::uint64_t part_size : {usual_part_size, std::uint64_t{40}}) {
                    for (std::int64_t kept : {objmap::kept_by_picture, std::int64_t{0}}) {
                        SCOPED_TRACE(testing::Message() << (*order)[0] << " first, " << threads << " threads, "
                                                        << part_size << " bytes a part, " << kept << " kept");
                        const objmap::mesh_preview preview =
                            preview_of(stack_in(*order), -1, 600, threads, part_size, flat, kept);
                        ASSERT_EQ(preview.failure.status, 0);
                        EXPECT_EQ(preview.faults.drawn, 12);
                        EXPECT_TRUE(preview.pixels == reference.pixels);
                    }
                }
            }
        }
    }
}

// Level triangles over one another, each over half the picture and each
// of a code of its own, repeated and in any order, in parts or whole: where
// they meet, the colour of greater value shows, as it does where each is
// drawn over the others, and a repeat changes nothing. A tile's floor holds
// the colour too, so a level triangle of no greater colour passes over it.
TEST(PreviewPicture, LevelTrianglesInAnyOrderShowTheColourOfGreaterValueWhereTheyMeet) {
    // Three colours of one red, so the tie rests on green and blue.
    const char* const materials[] = {"mountain", "steppe_forest", "ford"};
    // Triangle i over the corner i of a square, the third over its middle too.
    const char* const corners[] = {"v 0 0 0\nv 20 0 0\nv 0 20 0\n", "v 20 0 0\nv 20 20 0\nv 0 0 0\n",
                                   "v 0 20 0\nv 20 20 0\nv 20 0 0\n"};
    const auto level_in = [&](const std::vector<int>& order) {
        std::string mesh;
        int vertices = 0;
        for (int i : order) {
            mesh += std::string(corners[i]) + "usemtl " + materials[i] + "\nf " + std::to_string(vertices + 1) + " " +
                    std::to_string(vertices + 2) + " " + std::to_string(vertices + 3) + "\n";
            vertices += 3;
        }
        return mesh;
    };
    const objmap::mesh_preview reference = preview_of(level_in({0, 1, 2}), -1, 400);
    ASSERT_EQ(reference.failure.status, 0);
    // Where two meet, the shaded colours of each alone decide.
    const auto packed = [](objmap::rgb_colour colour) {
        return static_cast<std::uint32_t>(colour.red << 16 | colour.green << 8 | colour.blue);
    };
    objmap::mesh_preview alone[3];
    for (int i = 0; i < 3; ++i) alone[i] = preview_of(level_in({i}), -1, 400);
    const auto alone_at = [&](int i, float x, float y) { return packed(pixel_of_point(alone[i], x, y, 0)); };
    EXPECT_EQ(packed(pixel_of_point(reference, 3, 12, 0)), alone_at(0, 3, 12));
    EXPECT_EQ(packed(pixel_of_point(reference, 12, 3, 0)), std::max(alone_at(0, 12, 3), alone_at(1, 12, 3)));
    EXPECT_EQ(packed(pixel_of_point(reference, 15, 10, 0)), std::max(alone_at(1, 15, 10), alone_at(2, 15, 10)));
    // Two hundred of the first (each of corners of its own) and then the
    // others: the tiles the first covers work their floors out again from
    // their pixels, colours and all, before a colour of greater value comes.
    std::vector<int> after_many(200, 0);
    after_many.push_back(1);
    after_many.push_back(2);
    for (const std::vector<int>& order : {std::vector<int>{2, 1, 0}, std::vector<int>{1, 2, 0, 1, 2, 0},
                                          std::vector<int>{0, 0, 2, 2, 1, 1, 2}, after_many}) {
        for (int threads : {1, 3}) {
            for (std::uint64_t part_size : {usual_part_size, std::uint64_t{40}}) {
                SCOPED_TRACE(testing::Message() << order.size() << " triangles, " << threads << " threads, "
                                                << part_size << " bytes a part");
                const objmap::mesh_preview preview = preview_of(level_in(order), -1, 400, threads, part_size);
                ASSERT_EQ(preview.failure.status, 0);
                EXPECT_EQ(preview.faults.drawn, static_cast<std::int64_t>(order.size()));
                EXPECT_TRUE(preview.pixels == reference.pixels);
            }
        }
    }
}

// Large triangles the ranking sees again and again: one repeated in turn
// with its corners rotated and in another code, copies of a tilted one each
// with vertices of its own (two of them bent by a steep neighbour, so their
// normals differ), twenty repeated in turn, then more rising large ones
// than a small ranking limit holds. Ranked or drawn as read, repeats and copies dropped or not, on any
// workers and in any parts: the picture of everything drawn in file order,
// and every triangle counted.
TEST(PreviewPicture, LargeRepeatsCopiesAndThosePastTheRankingLimitDrawWhatFileOrderDraws) {
    std::string mesh = "usemtl plain\nv -1 -1 -5\nv 81 -1 -5\nv -1 81 -5\n";
    std::int64_t triangles = 0;
    for (int i = 0; i < 600; ++i) {
        mesh += i % 3 == 0 ? "f 1 2 3\n" : i % 3 == 1 ? "f 2 3 1\n" : "usemtl ford\nf 1 2 3\nusemtl plain\n";
        ++triangles;
    }
    int vertices = 3;
    const auto add_triangle = [&](const char* a, const char* b, const char* c) {
        mesh += std::string("v ") + a + "\nv " + b + "\nv " + c + "\nf " + std::to_string(vertices + 1) + " " +
                std::to_string(vertices + 2) + " " + std::to_string(vertices + 3) + "\n";
        vertices += 3;
        ++triangles;
    };
    mesh += "usemtl forest\n";
    for (int i = 0; i < 40; ++i) {
        add_triangle("0 0 -1", "60 0 2", "0 60 -1");
        if (i != 10 && i != 30) continue;
        // A steep triangle at the copy's last corner bends that vertex's normal.
        const std::string bent = i == 10 ? "0 60 7" : "0 60 -9";
        mesh += "v 1 60 -1\nv " + bent + "\nf " + std::to_string(vertices) + " " + std::to_string(vertices + 1) +
                " " + std::to_string(vertices + 2) + "\n";
        vertices += 2;
        ++triangles;
    }
    // Twenty level ones, then 2,000 lines taking them in turn: more than the
    // last few a part or a job takes, so its list fills and has its repeats merged.
    const int first_of_twenty = vertices + 1;
    for (int i = 0; i < 20; ++i) {
        const std::string z = std::to_string(-4.5 + i * 0.01);
        add_triangle(("2 2 " + z).c_str(), ("70 2 " + z).c_str(), ("2 70 " + z).c_str());
    }
    for (int i = 0; i < 2000; ++i) {
        const int first = first_of_twenty + 3 * (i * 7 % 20);
        mesh += "f " + std::to_string(first) + " " + std::to_string(first + 1) + " " + std::to_string(first + 2) + "\n";
        ++triangles;
    }
    const char* const materials[] = {"usemtl mountain\n", "usemtl steppe\n", "usemtl desert\n"};
    for (int i = 0; i < 1500; ++i) {
        mesh += materials[i % 3];
        const std::string z = std::to_string(-3 + i * 0.002);
        add_triangle(("0 0 " + z).c_str(), ("64 0 " + z).c_str(), ("0 64 " + z).c_str());
    }
    for (bool flat : {false, true}) {
        SCOPED_TRACE(flat ? "flat" : "smooth");
        // Nothing ranked: every triangle drawn as read, none dropped.
        const objmap::mesh_preview reference =
            preview_of(mesh, -1, 48, 1, usual_part_size, flat, objmap::kept_by_picture, 0);
        ASSERT_EQ(reference.failure.status, 0);
        ASSERT_EQ(reference.view.up, objmap::axis_z);
        EXPECT_EQ(reference.faults.drawn, triangles);
        for (std::int64_t large_limit : {objmap::ranked_large_limit, std::int64_t{1536}, std::int64_t{0}}) {
            for (int threads : {1, 3}) {
                for (std::uint64_t part_size : {usual_part_size, std::uint64_t{4096}}) {
                    for (std::int64_t kept : {objmap::kept_by_picture, std::int64_t{0}}) {
                        SCOPED_TRACE(testing::Message() << large_limit << " ranked, " << threads << " threads, "
                                                        << part_size << " bytes a part, " << kept << " kept");
                        const objmap::mesh_preview preview =
                            preview_of(mesh, -1, 48, threads, part_size, flat, kept, large_limit);
                        ASSERT_EQ(preview.failure.status, 0);
                        EXPECT_EQ(preview.faults.drawn, triangles);
                        EXPECT_TRUE(preview.pixels == reference.pixels);
                    }
                }
            }
        }
    }
}

TEST(PreviewPicture, FlatGroundKeepsItsColourSmoothOrFlatAndHigherGroundIsLighter) {
    const std::string ground = "usemtl desert\nv 0 0 0\nv 10 0 0\nv 0 0 10\nv 10 0 10\nf 1 2 4 3\n";
    for (bool flat : {false, true}) {
        const objmap::mesh_preview preview = preview_of(ground, -1, 50, 1, usual_part_size, flat);
        const objmap::rgb_colour seen = pixel_at(preview, 25, 25);
        const objmap::rgb_colour desert = objmap::terrain_colour(5);
        EXPECT_EQ(seen.red, desert.red);
        EXPECT_EQ(seen.green, desert.green);
        EXPECT_EQ(seen.blue, desert.blue);
    }
    // Two flat terraces: the higher one lighter, the lower darker than the legend's colour.
    const objmap::mesh_preview terraces = preview_of(
        "usemtl plain\nv 0 0 0\nv 10 0 0\nv 0 0 10\nv 10 0 10\nf 1 2 4 3\n"
        "v 20 4 0\nv 30 4 0\nv 20 4 10\nv 30 4 10\nf 5 6 8 7\n", axis_y_up, 60);
    const objmap::rgb_colour low = pixel_at(terraces, 10, 10);
    const objmap::rgb_colour high = pixel_at(terraces, 50, 10);
    EXPECT_LT(low.green, objmap::terrain_colour(3).green);
    EXPECT_GT(high.green, objmap::terrain_colour(3).green);
}

// A smooth hill shows no facets: across the lit side the shade changes in
// small steps from pixel to pixel, and --flat shows the facets' edges.
TEST(PreviewPicture, SmoothShadingHidesTheFacetsThatFlatShows) {
    std::string hill = "usemtl plain\n";
    const int side = 21;
    for (int j = 0; j < side; ++j) {
        for (int i = 0; i < side; ++i) {
            const double x = i - 10, z = j - 10;
            hill += "v " + std::to_string(x) + " " + std::to_string(6 * std::exp(-(x * x + z * z) / 40)) + " " +
                    std::to_string(z) + "\n";
        }
    }
    for (int j = 0; j + 1 < side; ++j) {
        for (int i = 0; i + 1 < side; ++i) {
            const int a = j * side + i + 1;
            hill += "f " + std::to_string(a) + " " + std::to_string(a + side) + " " + std::to_string(a + 1) + "\n";
            hill += "f " + std::to_string(a + 1) + " " + std::to_string(a + side) + " " + std::to_string(a + side + 1) + "\n";
        }
    }
    const auto largest_step = [](const objmap::mesh_preview& preview) {
        int largest = 0;
        for (int y = 20; y < 180; ++y) {
            for (int x = 20; x < 179; ++x) {
                largest = std::max(largest, std::abs(pixel_at(preview, x + 1, y).green - pixel_at(preview, x, y).green));
            }
        }
        return largest;
    };
    const int smooth = largest_step(preview_of(hill, axis_y_up, 200));
    const int flat = largest_step(preview_of(hill, axis_y_up, 200, 1, usual_part_size, true));
    EXPECT_LE(smooth, 4);
    EXPECT_GE(flat, 3 * smooth);
}

TEST(PreviewPicture, ShadesStayWithinTheirBoundsAndAFlatTriangleKeepsItsColour) {
    const double flat[3] = {0, 0, 2};
    EXPECT_DOUBLE_EQ(objmap::shade_of_normal(flat), 1.0);
    const double seen_from_below[3] = {0, 0, -1};  // its corners turn the other way
    EXPECT_DOUBLE_EQ(objmap::shade_of_normal(seen_from_below), 1.0);
    // From the north-west, 45° high.
    const double facing_the_light[3] = {-1, 1, std::sqrt(2.0)};
    EXPECT_DOUBLE_EQ(objmap::shade_of_normal(facing_the_light), objmap::lightest_shade);
    const double steep_away[3] = {10, -10, 1};
    EXPECT_EQ(objmap::shade_of_normal(steep_away), objmap::darkest_shade);
    const double lit_slope[3] = {-1, 0, 3};
    const double shade = objmap::shade_of_normal(lit_slope);
    EXPECT_GT(shade, 1.0);
    EXPECT_LT(shade, objmap::lightest_shade);
}

// A picture holds at each pixel the highest a triangle gives it, so skipping
// whole tiles and rows (slivers fanning out over each other, large triangles
// at every height and slope) must leave what each triangle drawn alone gives,
// walked by rows, by columns or as each suits; each alone into a picture for
// one worker, together into one for several, whose cells are raised another way.
// The highest cell each triangle gives each pixel of a side x side picture, drawn alone.
std::vector<std::uint64_t> draw_each_alone(const std::vector<objmap::drawn_triangle>& triangles, int side,
                                           const objmap::height_span& heights) {
    std::vector<std::uint64_t> highest(static_cast<std::size_t>(side) * side, 0);
    for (const objmap::drawn_triangle& triangle : triangles) {
        objmap::depth_picture alone;
        EXPECT_TRUE(objmap::open_depth_picture(&alone, side, side, 1));
        objmap::draw_triangle(&alone, triangle, heights, objmap::triangle_walk::by_rows);
        for (std::size_t i = 0; i < highest.size(); ++i) highest[i] = std::max(highest[i], alone.cells[i].load());
    }
    return highest;
}

TEST(PreviewPicture, TrianglesPassedOverTileByTileLeaveWhatEachDrawsAlone) {
    constexpr int side = 160;
    std::vector<objmap::drawn_triangle> triangles;
    unsigned seed = 17;
    const auto next = [&seed](double range) {
        seed = seed * 1103515245u + 12345u;
        return range * static_cast<double>((seed >> 8) & 0xffff) / 65536.0;
    };
    // Each corner's normal tilted at random, the colour of one code after another.
    const auto add_shaded = [&](objmap::drawn_triangle* triangle, int i) {
        for (auto& normal : triangle->normal) {
            normal[0] = next(1) - 0.5;
            normal[1] = next(1) - 0.5;
            normal[2] = 1;
        }
        triangle->colour = objmap::terrain_colour(static_cast<objmap::terrain_code>(i % 14));
        triangles.push_back(*triangle);
    };
    for (int i = 0; i < 4000; ++i) {
        objmap::drawn_triangle triangle;
        const bool sliver = i % 2 == 0;
        triangle.corner[0] = {sliver ? 0.2 : next(side), sliver ? 80.0 : next(side), 0.0f};
        triangle.corner[1] = {sliver ? 0.2 : next(side), sliver ? 81.1 : next(side), static_cast<float>(next(2))};
        triangle.corner[2] = {next(side + 40) - 20, next(side + 40) - 20, static_cast<float>(next(4) - 1)};
        add_shaded(&triangle, i);
    }
    // Above them, triangles over the whole picture whose heights differ by a
    // few steps of a float: each raises the floors to about its own height,
    // so a bound that fell short by a few steps would pass over pixels the
    // next one wins.
    for (int i = 0; i < 300; ++i) {
        objmap::drawn_triangle triangle;
        const auto steps_above = [&next](float height) {
            std::uint32_t bits;
            std::memcpy(&bits, &height, sizeof bits);
            bits += static_cast<std::uint32_t>(next(24));
            std::memcpy(&height, &bits, sizeof bits);
            return height;
        };
        triangle.corner[0] = {-side - next(side), -side - next(side), steps_above(3.5f)};
        triangle.corner[1] = {3.0 * side + next(side), -side - next(side), steps_above(3.5f)};
        triangle.corner[2] = {-side - next(side), 3.0 * side + next(side), steps_above(3.5f)};
        add_shaded(&triangle, i);
    }
    const objmap::height_span heights{-1, 0.25};
    const std::vector<std::uint64_t> highest = draw_each_alone(triangles, side, heights);
    for (const objmap::triangle_walk walk :
         {objmap::triangle_walk::chosen, objmap::triangle_walk::by_rows, objmap::triangle_walk::by_columns}) {
        objmap::depth_picture together;
        ASSERT_TRUE(objmap::open_depth_picture(&together, side, side, 2));
        for (const objmap::drawn_triangle& triangle : triangles) objmap::draw_triangle(&together, triangle, heights, walk);
        int differ = 0;
        for (int i = 0; i < side * side; ++i) differ += together.cells[i].load() != highest[i];
        EXPECT_EQ(differ, 0) << static_cast<int>(walk);
    }
}

// Copies of large triangles on one tilted plane whose corners' normals
// differ by a few units in the last place or by up to a hundredth, as the
// summed normals of coplanar triangles round apart: they tie in height at
// every pixel, so only the colours decide, and a copy's colour may pass the
// pixel's by a unit at a channel's rounding. Passed over by the most their
// shade can be, in any order and by any walk: the cells of each drawn alone.
TEST(PreviewPicture, CopiesWhoseNormalsNearlyAgreeLeaveWhatEachDrawsAlone) {
    constexpr int side = 128;
    unsigned seed = 5;
    const auto next = [&seed](double range) {
        seed = seed * 1103515245u + 12345u;
        return range * static_cast<double>((seed >> 8) & 0xffff) / 65536.0;
    };
    struct shape {
        objmap::view_point corner[3];
    };
    // Sloping both ways, so that each pixel's shade from the height is its own.
    const shape shapes[] = {{{{-4, -4, 0.0f}, {3 * side, -4, 0.4f * 3 * side}, {-4, 3 * side, 0.37f * 3 * side}}},
                            {{{side + 4.0, -8, 0.4f * (side + 4)}, {side + 4.0, side + 8.0, 0.6f * (side + 4)},
                              {-40, side / 2.0, -16.0f}}}};
    // Normals leaning towards the light, away from it and across it.
    const double leans[][3] = {{-0.3, 0.3, 1}, {0.4, -0.2, 1}, {0.5, 0.5, 0.8}, {0, 0, 1}};
    const double nudges[] = {0x1p-52, 1e-4, 6e-3};
    std::vector<objmap::drawn_triangle> triangles;
    for (const shape& each : shapes) {
        for (const auto& lean : leans) {
            for (const double nudge : nudges) {
                for (int copy = 0; copy < 24; ++copy) {
                    objmap::drawn_triangle triangle;
                    const double length = std::sqrt(lean[0] * lean[0] + lean[1] * lean[1] + lean[2] * lean[2]);
                    // The first corner's the darkest: the others turned towards the light.
                    for (int i = 0; i < 3; ++i) {
                        triangle.corner[i] = each.corner[i];
                        const double turn = i == 0 ? 0 : nudge * next(1);
                        for (int axis = 0; axis < 3; ++axis) {
                            const double towards = axis == 0 ? -0.5 : axis == 1 ? 0.5 : 0;
                            triangle.normal[i][axis] = lean[axis] / length + turn * towards;
                        }
                    }
                    triangle.colour = objmap::terrain_colour(9);
                    triangles.push_back(triangle);
                }
            }
        }
    }
    const objmap::height_span heights{-20, 0.004};
    const std::vector<std::uint64_t> highest = draw_each_alone(triangles, side, heights);
    for (bool backwards : {false, true}) {
        for (const objmap::triangle_walk walk : {objmap::triangle_walk::by_rows, objmap::triangle_walk::by_columns}) {
            objmap::depth_picture together;
            ASSERT_TRUE(objmap::open_depth_picture(&together, side, side, 1));
            for (std::size_t i = 0; i < triangles.size(); ++i) {
                objmap::draw_triangle(&together, triangles[backwards ? triangles.size() - 1 - i : i], heights, walk);
            }
            int differ = 0;
            for (int i = 0; i < side * side; ++i) differ += together.cells[i].load() != highest[i];
            EXPECT_EQ(differ, 0) << (backwards ? "backwards, " : "") << static_cast<int>(walk);
        }
    }
}

// Blocks of tiles pass over a triangle that lies below all they hold, a
// block row or a block at a time, and the rows of a band are held to the
// tiles it can win: none of it may change a pixel. Stacks falling by large
// steps and by a few steps of a float (each under the last, over half the
// picture or all of it), random large triangles at every slope (some with
// corners millions of pixels away, whose rows' crossings stray furthest),
// and slivers under them, into pictures whose sides are not multiples of a
// block, walked by rows, by columns and as each suits, front first and back
// first, by one worker and by three at once: the same cells as the tiles
// alone give, drawn by one worker in file order. So must a tile's occluder,
// the plane of a triangle that covered it: under sloping stacks, each under
// the last by a large step or by a few steps of a float.
TEST(PreviewPicture, BlocksPassedOverDrawWhatTilesAloneDrawInAnyOrderOnAnyWorkers) {
    struct picture_case {
        const char* name;
        int width, height;
    };
    const picture_case pictures[] = {{"wider", 300, 217}, {"taller", 141, 390}};
    std::mt19937 random(41);
    std::uniform_real_distribution<double> unit(0, 1);
    const auto shaded = [&random, &unit](objmap::view_point a, objmap::view_point b, objmap::view_point c, int code) {
        objmap::drawn_triangle triangle;
        triangle.corner[0] = a;
        triangle.corner[1] = b;
        triangle.corner[2] = c;
        for (auto& normal : triangle.normal) {
            normal[0] = unit(random) - 0.5;
            normal[1] = unit(random) - 0.5;
            normal[2] = 1;
        }
        triangle.colour = objmap::terrain_colour(static_cast<objmap::terrain_code>(code % 14));
        return triangle;
    };
    const objmap::height_span heights{-1, 0.25};
    for (const picture_case& picture : pictures) {
        const double w = picture.width, h = picture.height;
        struct triangle_set {
            const char* name;
            std::vector<objmap::drawn_triangle> triangles;
        };
        std::vector<triangle_set> sets(6);
        sets[0].name = "stacked over half the picture, falling";
        sets[1].name = "stacked over all of it, a few float steps apart";
        sets[2].name = "random large ones";
        sets[3].name = "slivers under large ones";
        sets[4].name = "sloping, stacked over half the picture, falling";
        sets[5].name = "sloping, stacked over all of it, a few float steps apart";
        for (int i = 0; i < 90; ++i) {
            const float z = 3.0f - 0.02f * static_cast<float>(i);
            sets[0].triangles.push_back(shaded({-0.3, -0.3, z}, {w * 1.05, -0.3, z}, {-0.3, h * 1.05, z}, i));
            float step = 2.5f;
            for (int k = 0; k < i; ++k) step = std::nextafter(step, 0.0f);
            const double reach = i % 3 == 0 ? 0.0 : 40.0 * (i % 3);
            sets[1].triangles.push_back(
                shaded({-reach, -reach, step}, {3 * w + reach, -1, step}, {-1, 3 * h + reach, step}, i));
            // Rising 2 across the picture one way and 1 the other.
            sets[4].triangles.push_back(shaded({-0.3, -0.3, z}, {w * 1.05, -0.3, z + 2}, {-0.3, h * 1.05, z + 1}, i));
            sets[5].triangles.push_back(
                shaded({-reach, -reach, step}, {3 * w + reach, -1, step + 3}, {-1, 3 * h + reach, step - 2}, i));
        }
        for (int i = 0; i < 70; ++i) {
            // Mostly across the picture, now and then a corner millions away.
            const double far = i % 10 == 0 ? 6e6 : 0;
            objmap::view_point corner[3];
            for (auto& point : corner) {
                point = {(unit(random) * 1.4 - 0.2) * w, (unit(random) * 1.4 - 0.2) * h,
                         static_cast<float>(unit(random) * 4 - 1)};
            }
            corner[2].x += (unit(random) - 0.5) * far;
            sets[2].triangles.push_back(shaded(corner[0], corner[1], corner[2], i));
        }
        for (int i = 0; i < 60; ++i) {
            const float z = static_cast<float>(unit(random) * 2);
            if (i % 3 == 0) {
                sets[3].triangles.push_back(shaded({-w, -h, z + 2}, {3 * w, -h, z + 2}, {w / 2, 3 * h, z + 2}, i));
            }
            sets[3].triangles.push_back(shaded({0.2, h / 2, z}, {0.2, h / 2 + 1.3, z},
                                               {unit(random) * w, unit(random) * h, z + 0.5f}, i));
        }
        for (const triangle_set& set : sets) {
            objmap::depth_picture tiles_alone;
            ASSERT_TRUE(objmap::open_depth_picture(&tiles_alone, picture.width, picture.height, 1));
            tiles_alone.weighs_blocks = false;
            for (const objmap::drawn_triangle& triangle : set.triangles) {
                objmap::draw_triangle(&tiles_alone, triangle, heights, objmap::triangle_walk::by_rows);
            }
            for (const objmap::triangle_walk walk :
                 {objmap::triangle_walk::chosen, objmap::triangle_walk::by_rows, objmap::triangle_walk::by_columns}) {
                for (const bool back_first : {false, true}) {
                    for (const int workers : {1, 3}) {
                        std::vector<objmap::drawn_triangle> order = set.triangles;
                        if (back_first) std::reverse(order.begin(), order.end());
                        objmap::depth_picture blocks;
                        ASSERT_TRUE(objmap::open_depth_picture(&blocks, picture.width, picture.height, workers));
                        std::vector<std::thread> threads;
                        for (int worker = 0; worker < workers; ++worker) {
                            threads.emplace_back([&, worker] {
                                for (std::size_t i = worker; i < order.size(); i += workers) {
                                    objmap::draw_triangle(&blocks, order[i], heights, walk);
                                }
                            });
                        }
                        for (std::thread& thread : threads) thread.join();
                        int differ = 0;
                        const int cells = picture.width * picture.height;
                        for (int i = 0; i < cells; ++i) differ += blocks.cells[i].load() != tiles_alone.cells[i].load();
                        EXPECT_EQ(differ, 0) << picture.name << ", " << set.name << ", walk "
                                             << static_cast<int>(walk) << (back_first ? ", back first" : "")
                                             << ", " << workers << " workers";
                    }
                }
            }
        }
        // The stacks reach the blocks' floors: a block's floor rises from its tiles'.
        objmap::depth_picture stacked;
        ASSERT_TRUE(objmap::open_depth_picture(&stacked, picture.width, picture.height, 1));
        for (const objmap::drawn_triangle& triangle : sets[1].triangles) {
            objmap::draw_triangle(&stacked, triangle, heights);
        }
        EXPECT_NE(stacked.block_floors[0].load(), 0u) << picture.name;
        // The sloping stack keeps a tile's occluder.
        objmap::depth_picture sloping;
        ASSERT_TRUE(objmap::open_depth_picture(&sloping, picture.width, picture.height, 1));
        for (const objmap::drawn_triangle& triangle : sets[4].triangles) {
            objmap::draw_triangle(&sloping, triangle, heights);
        }
        EXPECT_NE(sloping.occluders[0].version.load(), 0u) << picture.name;
    }
}

// Walls seen from the side: large sloping triangles whose highest corners
// are level, each a copy of the one before moved a little up the picture
// and so a little higher, less than a float step at most pixels, with one
// normal at all three corners. Most of their pixels tie in height, and the
// colour decides; a tile's occluder passes over the copies under it, and at
// a tie those whose colour at the pixel's height can't pass the pixel's.
// In one colour, in two, with normals a little apart, in any order, by one
// worker and by three: what each drawn alone gives, and the occluders pass
// some over.
TEST(PreviewPicture, LevelCopiesPassedOverByTheirColourLeaveWhatEachDrawsAlone) {
    constexpr int width = 300, height = 140;
    const objmap::height_span heights{-1, 0.25};
    struct copy_case {
        const char* name;
        int codes;             // 1, or 2 for one copy in another
        double normal_spread;  // how far the copies' normals lie apart
        double rise;           // how far up each copy lies from the one before
    };
    const copy_case cases[] = {{"one colour, one normal", 1, 0, 1e-4},
                               {"one colour, normals apart", 1, 1e-9, 1e-4},
                               {"one colour, normals a shade apart", 1, 1e-2, 1e-4},
                               {"two colours", 2, 0, 1e-4},
                               {"one colour, a float step or more apart", 1, 0, 2e-2}};
    std::mt19937 random(5);
    for (const copy_case& one : cases) {
        std::vector<objmap::drawn_triangle> copies;
        for (int i = 0; i < 160; ++i) {
            const double up = one.rise * i;
            objmap::drawn_triangle triangle;
            // Falling from the top left to the bottom right, level along the bottom side.
            triangle.corner[0] = {-1, 5 + up, 0.0f};
            triangle.corner[1] = {width + 1.0, 5 + up, 2.0f};
            triangle.corner[2] = {width + 1.001, 130 + up, 2.0f};
            // One copy halfway up a little lighter than the others.
            const double normal[3] = {i == 80 ? 0.3 : 0.3 + one.normal_spread, 0.3, 1};
            for (auto& corner : triangle.normal) std::copy(normal, normal + 3, corner);
            // In two colours, one copy halfway up in the colour of greater value.
            triangle.colour = objmap::terrain_colour(one.codes == 2 && i == 80 ? 1 : 11);
            copies.push_back(triangle);
        }
        std::vector<std::uint64_t> highest(width * height, 0);
        for (const objmap::drawn_triangle& triangle : copies) {
            objmap::depth_picture alone;
            ASSERT_TRUE(objmap::open_depth_picture(&alone, width, height, 1));
            objmap::draw_triangle(&alone, triangle, heights, objmap::triangle_walk::by_rows);
            for (int i = 0; i < width * height; ++i) highest[i] = std::max(highest[i], alone.cells[i].load());
        }
        std::vector<objmap::drawn_triangle> shuffled = copies;
        std::shuffle(shuffled.begin(), shuffled.end(), random);
        std::vector<objmap::drawn_triangle> highest_first(copies.rbegin(), copies.rend());
        const std::pair<const char*, const std::vector<objmap::drawn_triangle>*> orders[] = {
            {"lowest first", &copies}, {"highest first", &highest_first}, {"shuffled", &shuffled}};
        for (const auto& order : orders) {
            for (const int workers : {1, 3}) {
                objmap::depth_picture together;
                ASSERT_TRUE(objmap::open_depth_picture(&together, width, height, workers));
                std::vector<std::thread> threads;
                for (int worker = 0; worker < workers; ++worker) {
                    threads.emplace_back([&, worker] {
                        for (std::size_t i = worker; i < order.second->size(); i += workers) {
                            objmap::draw_triangle(&together, (*order.second)[i], heights);
                        }
                    });
                }
                for (std::thread& thread : threads) thread.join();
                int differ = 0, drawn = 0;
                for (int i = 0; i < width * height; ++i) {
                    differ += together.cells[i].load() != highest[i];
                    drawn += highest[i] != 0;
                }
                EXPECT_EQ(differ, 0) << one.name << ", " << order.first << ", " << workers << " workers";
                EXPECT_GT(drawn, width * height / 3) << one.name;
                int kept = 0;
                for (int i = 0; i < together.tiles_across * together.tiles_down; ++i) {
                    kept += together.occluders[i].version.load() != 0;
                }
                EXPECT_GT(kept, 0) << one.name << ", " << order.first << ", " << workers << " workers";
            }
        }
    }
}

// Where a triangle's corners fall, named for the failures.
struct named_corners {
    const char* name;
    objmap::view_point corner[3];
};

// Draws each of the count shapes walked by rows and by columns into width x
// height pictures, bare and over before, and expects the same cells; every
// shape but "no area" draws something.
void expect_walks_draw_alike(int width, int height, const named_corners* shapes, std::size_t count,
                             const std::vector<objmap::drawn_triangle>& before) {
    const objmap::height_span heights{0, 0.3};
    for (const named_corners& one : std::vector<named_corners>(shapes, shapes + count)) {
        objmap::drawn_triangle triangle;
        for (int i = 0; i < 3; ++i) triangle.corner[i] = one.corner[i];
        for (int i = 0; i < 3; ++i) {
            triangle.normal[i][0] = 0.3 * i - 0.3;
            triangle.normal[i][1] = 0.2;
            triangle.normal[i][2] = 1;
        }
        triangle.colour = objmap::terrain_colour(5);
        for (const bool held_before : {false, true}) {
            objmap::depth_picture by_rows, by_columns;
            ASSERT_TRUE(objmap::open_depth_picture(&by_rows, width, height, 1));
            ASSERT_TRUE(objmap::open_depth_picture(&by_columns, width, height, 1));
            for (const objmap::drawn_triangle& earlier : before) {
                if (!held_before) break;
                objmap::draw_triangle(&by_rows, earlier, heights);
                objmap::draw_triangle(&by_columns, earlier, heights);
            }
            objmap::draw_triangle(&by_rows, triangle, heights, objmap::triangle_walk::by_rows);
            objmap::draw_triangle(&by_columns, triangle, heights, objmap::triangle_walk::by_columns);
            int drawn = 0, differ = 0;
            for (int i = 0; i < width * height; ++i) {
                drawn += by_rows.cells[i].load() != 0;
                differ += by_rows.cells[i].load() != by_columns.cells[i].load();
            }
            EXPECT_EQ(differ, 0) << one.name << (held_before ? ", over earlier triangles" : "");
            if (!held_before) {
                EXPECT_EQ(drawn == 0, std::string(one.name) == "no area") << one.name;
            }
        }
    }
}

// A triangle walked by columns draws the pixels it draws walked by rows, over
// what a picture of another width than height already holds: slivers thin,
// steep and flat, sides along rows and columns through pixel centres, corners
// on them, at the picture's edges and far beyond, and none without area.
TEST(PreviewPicture, ATriangleWalkedByColumnsDrawsWhatItDrawsByRows) {
    constexpr int width = 150, height = 97;
    const named_corners shapes[] = {
        {"steep sliver", {{0.2, 40, 0.0f}, {0.2, 41.1, 0.5f}, {137.3, 3.7, 2.0f}}},
        {"steep sliver turned", {{3.3, 0.5, 0.0f}, {4.1, 0.5, 0.5f}, {9.7, 96.2, 2.0f}}},
        {"flat sliver", {{0.5, 10.2, 1.0f}, {149.2, 11.4, 1.5f}, {149.2, 11.9, 0.0f}}},
        {"steep and wide", {{10.0, -5.0, 0.0f}, {60.0, 110.0, 1.0f}, {40.0, 50.0, 3.0f}}},
        {"sides along a row and a column through centres", {{20.5, 5.5, 1.0f}, {60.5, 5.5, 2.0f}, {20.5, 90.5, 0.5f}}},
        {"the same, the other way round", {{20.5, 5.5, 1.0f}, {20.5, 90.5, 0.5f}, {60.5, 5.5, 2.0f}}},
        {"corners on centres", {{10.5, 10.5, 0.0f}, {12.5, 90.5, 1.0f}, {14.5, 40.5, 2.0f}}},
        {"along the picture's edges", {{0.5, 0.5, 1.0f}, {0.5, 96.5, 1.0f}, {149.5, 96.5, 1.0f}}},
        {"beyond every edge", {{-300.0, -10.0, 0.5f}, {450.0, -20.0, 1.5f}, {75.0, 400.0, 2.5f}}},
        {"a corner far away", {{5.0, 5.0, 0.0f}, {7.0, 9.0, 1.0f}, {3.0e7, 2.0e8, 4.0f}}},
        {"just above the smallest box", {{30.1, 30.1, 1.0f}, {33.9, 30.2, 2.0f}, {31.0, 35.8, 3.0f}}},
        {"a hair's breadth", {{40.5, 2.0, 1.0f}, {40.5 + 1e-9, 95.0, 1.0f}, {40.5, 95.0, 1.0f}}},
        {"no area", {{10.0, 10.0, 1.0f}, {20.0, 50.0, 2.0f}, {30.0, 90.0, 3.0f}}},
    };
    // What the picture holds before: triangles large and small at every height.
    std::vector<objmap::drawn_triangle> before;
    std::mt19937 random(29);
    std::uniform_real_distribution<double> across(-20, 170), up(0, 3);
    for (int i = 0; i < 60; ++i) {
        objmap::drawn_triangle triangle;
        for (auto& corner : triangle.corner) corner = {across(random), across(random) * 0.65, static_cast<float>(up(random))};
        for (auto& normal : triangle.normal) {
            normal[0] = 0.1;
            normal[1] = -0.2;
            normal[2] = 1;
        }
        triangle.colour = objmap::terrain_colour(static_cast<objmap::terrain_code>(i % 14));
        before.push_back(triangle);
    }
    expect_walks_draw_alike(width, height, shapes, sizeof shapes / sizeof shapes[0], before);
}

// A band's tiles are kept on the stack up to a row of the widest picture the
// program draws; a picture wider still has them allocated. Slivers across
// such a picture, walked by rows (their tiles allocated) and by columns (on
// the stack), bare and over a sliver along it that passes tiles over, draw
// the same pixels.
TEST(PreviewPicture, ASliverAcrossMoreTilesThanTheStackHoldsDrawsWhatItDrawsByColumns) {
    constexpr int width = 8300, height = 40;
    const named_corners slivers[] = {
        {"along the picture", {{0.5, 10.2, 0.0f}, {8299.0, 12.4, 2.0f}, {8299.0, 13.9, 1.0f}}},
        {"falling across it", {{-40.0, 2.0, 2.0f}, {-40.0, 6.0, 1.5f}, {8350.0, 38.5, 0.0f}}},
        {"from both edges", {{0.2, 30.0, 1.0f}, {8299.8, 20.0, 1.0f}, {4000.0, 24.5, 3.0f}}},
    };
    objmap::drawn_triangle earlier;
    earlier.corner[0] = {0.5, 0.5, 1.2f};
    earlier.corner[1] = {8299.5, 0.5, 1.2f};
    earlier.corner[2] = {4150.0, 39.5, 1.2f};
    for (auto& normal : earlier.normal) {
        normal[0] = 0;
        normal[1] = 0;
        normal[2] = 1;
    }
    earlier.colour = objmap::terrain_colour(2);
    expect_walks_draw_alike(width, height, slivers, sizeof slivers / sizeof slivers[0], {earlier});
}

// Normals handed over by a triangle's corner_normals, counting the calls.
struct handed_normals {
    const objmap::drawn_triangle* triangle = nullptr;
    int calls = 0;
};

void hand_normals(const void* context, double (*normal)[3]) {
    auto* handed = static_cast<handed_normals*>(const_cast<void*>(context));
    ++handed->calls;
    std::memcpy(normal, handed->triangle->normal, sizeof handed->triangle->normal);
}

// A triangle whose box holds one pixel centre is drawn the short way when its
// normals are found on demand: it must leave every pixel as the general way,
// with its normals given, leaves it, over what the picture holds (at heights
// above, below and equal), and find its normals only where it draws. Shapes
// that meet the centre on a corner or a side, slivers, triangles without
// area, at the picture's edges and beyond, then random small ones. Those
// that hold their centre are those holds_its_one_centre tells.
TEST(PreviewPicture, ATriangleOfOnePixelCentreDrawsTheShortWayWhatItDrawsTheGeneralWay) {
    constexpr int width = 9, height = 7;
    const named_corners shapes[] = {
        {"around a centre", {{2.2, 3.1, 1.0f}, {2.9, 3.2, 1.5f}, {2.4, 3.9, 0.5f}}},
        {"beside a centre", {{2.6, 3.1, 1.0f}, {2.9, 3.2, 1.5f}, {2.9, 3.45, 0.5f}}},
        {"a corner on the centre", {{2.5, 3.5, 1.0f}, {2.9, 3.2, 1.5f}, {2.9, 3.9, 0.5f}}},
        {"a side through the centre", {{2.1, 3.1, 1.0f}, {2.9, 3.9, 1.5f}, {2.1, 3.9, 0.5f}}},
        {"the other side of it", {{2.1, 3.1, 1.0f}, {2.9, 3.1, 1.5f}, {2.9, 3.9, 0.5f}}},
        {"a side along the centre's row", {{2.1, 3.5, 1.0f}, {2.9, 3.5, 1.5f}, {2.3, 3.9, 0.5f}}},
        {"a side along its column", {{2.5, 3.1, 1.0f}, {2.5, 3.9, 1.5f}, {2.1, 3.7, 0.5f}}},
        {"a sliver across the centre", {{2.0, 3.49, 1.0f}, {2.99, 3.51, 1.5f}, {2.98, 3.52, 0.5f}}},
        {"no area", {{2.1, 3.1, 1.0f}, {2.5, 3.5, 1.5f}, {2.9, 3.9, 0.5f}}},
        {"at the top left corner", {{0.1, 0.1, 1.0f}, {0.9, 0.2, 1.5f}, {0.2, 0.9, 0.5f}}},
        {"at the bottom right corner", {{8.1, 6.1, 1.0f}, {8.95, 6.3, 1.5f}, {8.2, 6.99, 0.5f}}},
        {"half beyond the left edge", {{-0.6, 2.1, 1.0f}, {0.8, 2.4, 1.5f}, {-0.3, 2.9, 0.5f}}},
        {"beyond the right edge", {{9.1, 2.1, 1.0f}, {9.8, 2.4, 1.5f}, {9.3, 2.9, 0.5f}}},
        {"flat", {{4.1, 1.1, 2.0f}, {4.9, 1.2, 2.0f}, {4.3, 1.9, 2.0f}}},
    };
    std::vector<objmap::drawn_triangle> triangles;
    std::mt19937 random(41);
    std::uniform_real_distribution<double> unit(0, 1);
    const auto add = [&](const objmap::view_point* corner, int i) {
        objmap::drawn_triangle triangle;
        for (int k = 0; k < 3; ++k) triangle.corner[k] = corner[k];
        for (auto& normal : triangle.normal) {
            // Now and then a corner without a normal, as a vertex whose triangles cancel out.
            const bool none = i % 7 == 3;
            normal[0] = none ? 0 : unit(random) - 0.5;
            normal[1] = none ? 0 : unit(random) - 0.5;
            normal[2] = none ? 0 : unit(random) * 2 - 1;
        }
        triangle.colour = objmap::terrain_colour(static_cast<objmap::terrain_code>(i % 14));
        triangles.push_back(triangle);
    };
    for (int i = 0; i < static_cast<int>(std::size(shapes)); ++i) add(shapes[i].corner, i);
    // Random small ones, their corners now and then on centres and sides,
    // at heights from a few steps apart to the same as the others'.
    const float levels[] = {0.5f, 1.0f, 1.5f, std::nextafter(1.0f, 2.0f), 2.0f};
    for (int i = 0; i < 6000; ++i) {
        objmap::view_point corner[3];
        const double x = unit(random) * (width + 2) - 1, y = unit(random) * (height + 2) - 1;
        const double size = i % 3 == 0 ? 1.2 : 0.7;
        for (auto& point : corner) {
            point.x = x + unit(random) * size;
            point.y = y + unit(random) * size;
            if (i % 5 == 0) point.x = std::floor(point.x) + 0.5;
            if (i % 11 == 0) point.y = std::floor(point.y) + 0.5;
            point.height = i % 4 == 0 ? levels[i % std::size(levels)] : static_cast<float>(unit(random) * 2.5);
        }
        add(corner, i);
    }
    const objmap::height_span heights{0, 0.4};
    for (const int workers : {1, 3}) {
        objmap::depth_picture general, short_way;
        ASSERT_TRUE(objmap::open_depth_picture(&general, width, height, workers));
        ASSERT_TRUE(objmap::open_depth_picture(&short_way, width, height, workers));
        for (std::size_t i = 0; i < triangles.size(); ++i) {
            const objmap::drawn_triangle& triangle = triangles[i];
            std::vector<std::uint64_t> before(width * height);
            for (int p = 0; p < width * height; ++p) before[p] = general.cells[p].load();
            objmap::draw_triangle(&general, triangle, heights);
            handed_normals handed;
            handed.triangle = &triangle;
            objmap::corner_normals normals;
            normals.find = hand_normals;
            normals.context = &handed;
            objmap::drawn_triangle without = triangle;
            for (auto& normal : without.normal) normal[0] = normal[1] = normal[2] = std::nan("");
            objmap::draw_triangle_finding_normals(&short_way, without, heights, normals);
            int differ = 0, changed = 0;
            for (int p = 0; p < width * height; ++p) {
                differ += general.cells[p].load() != short_way.cells[p].load();
                changed += general.cells[p].load() != before[p];
            }
            const std::string name = i < std::size(shapes) ? shapes[i].name : "random " + std::to_string(i);
            ASSERT_EQ(differ, 0) << name << " on " << workers << " workers";
            EXPECT_LE(handed.calls, 1) << name;
            if (changed > 0) {
                EXPECT_EQ(handed.calls, 1) << name;
            }
        }
    }
    // The face pass keeps only those that hold their centre: exactly those
    // that draw a pixel of an empty picture.
    int kept = 0, passed = 0;
    for (std::size_t i = 0; i < triangles.size(); ++i) {
        const objmap::view_point* corner = triangles[i].corner;
        double low_x = corner[0].x, high_x = low_x, low_y = corner[0].y, high_y = low_y;
        for (int k = 1; k < 3; ++k) {
            low_x = std::min(low_x, corner[k].x);
            high_x = std::max(high_x, corner[k].x);
            low_y = std::min(low_y, corner[k].y);
            high_y = std::max(high_y, corner[k].y);
        }
        const int column = static_cast<int>(std::ceil(low_x - 0.5)), row = static_cast<int>(std::ceil(low_y - 0.5));
        if (column != std::floor(high_x - 0.5) || row != std::floor(high_y - 0.5) || column < 0 || column >= width ||
            row < 0 || row >= height) {
            continue;
        }
        objmap::depth_picture empty;
        ASSERT_TRUE(objmap::open_depth_picture(&empty, width, height, 1));
        objmap::draw_triangle(&empty, triangles[i], heights);
        const bool draws = empty.cells[static_cast<std::size_t>(row) * width + column].load() != 0;
        const bool holds = objmap::holds_its_one_centre(corner, column, row);
        EXPECT_EQ(holds, draws) << (i < std::size(shapes) ? shapes[i].name : "random " + std::to_string(i));
        (holds ? kept : passed) += 1;
    }
    EXPECT_GT(kept, 100);
    EXPECT_GT(passed, 100);
}

// CIE L*a*b* of an sRGB colour (D65 white).
struct lab_colour {
    double l, a, b;
};

lab_colour to_lab(objmap::rgb_colour colour) {
    const auto linear = [](std::uint8_t channel) {
        const double c = channel / 255.0;
        return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    const double r = linear(colour.red), g = linear(colour.green), b = linear(colour.blue);
    const double xyz[3] = {(0.4124 * r + 0.3576 * g + 0.1805 * b) / 0.95047, 0.2126 * r + 0.7152 * g + 0.0722 * b,
                           (0.0193 * r + 0.1192 * g + 0.9505 * b) / 1.08883};
    double f[3];
    for (int i = 0; i < 3; ++i) {
        f[i] = xyz[i] > 216.0 / 24389 ? std::cbrt(xyz[i]) : (24389.0 / 27 * xyz[i] + 16) / 116;
    }
    return {116 * f[1] - 16, 500 * (f[0] - f[1]), 200 * (f[1] - f[2])};
}

TEST(PreviewColours, EachClassIsLightEnoughToShadeAndFarFromEveryOther) {
    struct class_colour {
        std::string name;
        objmap::rgb_colour colour;
    };
    std::vector<class_colour> classes;
    for (objmap::terrain_code code = 0; code < objmap::terrain_code_count; ++code) {
        // Codes that no keyword gives are never drawn.
        if (!objmap::name_terrain_keywords(code).empty()) {
            classes.push_back({objmap::name_terrain_keywords(code), objmap::terrain_colour(code)});
        }
    }
    classes.push_back({"unknown material", objmap::unknown_material_colour});
    ASSERT_EQ(classes.size(), 15u);
    for (std::size_t i = 0; i < classes.size(); ++i) {
        const lab_colour one = to_lab(classes[i].colour);
        EXPECT_GE(one.l, 35) << classes[i].name;
        for (std::size_t j = i + 1; j < classes.size(); ++j) {
            const lab_colour other = to_lab(classes[j].colour);
            const double distance =
                std::sqrt((one.l - other.l) * (one.l - other.l) + (one.a - other.a) * (one.a - other.a) +
                          (one.b - other.b) * (one.b - other.b));
            EXPECT_GE(distance, 20) << classes[i].name << " and " << classes[j].name;
        }
    }
    // In their families: water blue, forest green, snow white, desert sand.
    const auto hue = [](objmap::rgb_colour colour) {
        const lab_colour lab = to_lab(colour);
        return std::atan2(lab.b, lab.a) * 180 / 3.14159265358979;
    };
    for (objmap::terrain_code water : {0, 7, 8, 15}) EXPECT_LT(to_lab(objmap::terrain_colour(water)).b, 0) << water;
    for (objmap::terrain_code green : {3, 9, 11}) {
        EXPECT_GT(hue(objmap::terrain_colour(green)), 100) << green;
        EXPECT_LT(hue(objmap::terrain_colour(green)), 170) << green;
    }
    EXPECT_GT(to_lab(objmap::terrain_colour(4)).l, 95);
    const lab_colour desert = to_lab(objmap::terrain_colour(5));
    EXPECT_GT(desert.b, 10);
    EXPECT_GT(desert.l, 80);
}

// The mesh's coordinates turned so that `up` is what y was.
std::string turned_mesh(const std::string& mesh, int up) {
    std::string turned;
    std::size_t start = 0;
    while (start < mesh.size()) {
        const std::size_t end = mesh.find('\n', start);
        std::string line = mesh.substr(start, end - start);
        start = end + 1;
        if (line.compare(0, 2, "v ") == 0) {
            std::string word[3];
            std::size_t at = 2;
            for (std::string& value : word) {
                const std::size_t stop = line.find(' ', at);
                value = line.substr(at, stop == std::string::npos ? std::string::npos : stop - at);
                at = stop + 1;
            }
            // y goes to `up`, and what was there to y.
            std::swap(word[1], word[up]);
            line = "v " + word[0] + " " + word[1] + " " + word[2];
        }
        turned += line + "\n";
    }
    return turned;
}

// A closed box, thinnest along x: its triangles' areas cancel along every axis.
const char* const closed_box =
    "v 0 0 0\nv 1 0 0\nv 1 2 0\nv 0 2 0\nv 0 0 3\nv 1 0 3\nv 1 2 3\nv 0 2 3\n"
    "f 1 4 3 2\nf 5 6 7 8\nf 1 2 6 5\nf 4 8 7 3\nf 1 5 8 4\nf 2 3 7 6\n";

TEST(PreviewView, TheUpAxisIsTheOneTheTrianglesFaceAndAnOptionOverridesIt) {
    std::ifstream example_file(OBJMAP_SOURCE_DIR "/examples/map.obj", std::ios::binary);
    const std::string example((std::istreambuf_iterator<char>(example_file)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(example.empty());
    struct up_case {
        const char* name;
        std::string mesh;
        int up;
    };
    const up_case cases[] = {
        {"terrain, y up", coloured_mesh, objmap::axis_y},
        {"terrain, z up", turned_mesh(coloured_mesh, objmap::axis_z), objmap::axis_z},
        {"terrain, x up", turned_mesh(coloured_mesh, objmap::axis_x), objmap::axis_x},
        // Steeper than wide along z: its thinnest axis would be z.
        {"the example map", example, objmap::axis_y},
        {"closed box: the thinnest axis", closed_box, objmap::axis_x},
        {"no faces: the thinnest axis", "v 0 0 0\nv 4 5 1\n", objmap::axis_z},
    };
    for (const up_case& entry : cases) {
        SCOPED_TRACE(entry.name);
        EXPECT_EQ(preview_of(entry.mesh).view.up, entry.up);
        for (int up : {objmap::axis_x, objmap::axis_y, objmap::axis_z}) {
            EXPECT_EQ(preview_of(entry.mesh, up).view.up, up);
        }
    }
    // The example is read again along the axis its triangles choose: the
    // same picture as when that axis is given, smooth or flat.
    for (bool flat : {false, true}) {
        for (int threads : {1, 3}) {
            SCOPED_TRACE(testing::Message() << (flat ? "flat, " : "smooth, ") << threads << " threads");
            const objmap::mesh_preview chosen = preview_of(example, -1, 200, threads, 4096, flat);
            const objmap::mesh_preview given = preview_of(example, objmap::axis_y, 200, threads, 4096, flat);
            EXPECT_EQ(objmap::describe_mesh(chosen), objmap::describe_mesh(given));
            EXPECT_TRUE(chosen.pixels == given.pixels);
        }
    }
    // Seen from the side, the terrain is a thin strip.
    const objmap::mesh_preview side = preview_of(coloured_mesh, objmap::axis_z);
    EXPECT_EQ(side.view.width, 200);
    EXPECT_EQ(side.view.height, 8);
}

TEST(PreviewView, AVertexsScreenCornerReachesThePixelCentresItsPlaceDoes) {
    // Places on and beside pixel centres and edges of a 5 x 5 picture, and far beyond.
    const float places[] = {-1e30f, -40000, -1.5f, -0.5f, -0.25f, 0, 0.25f, 0.5f, std::nextafter(0.5f, 0.0f),
                            std::nextafter(0.5f, 1.0f), 1, 1.5f, 2.75f, 4.5f, std::nextafter(4.5f, 9.0f), 5, 5.5f,
                            40000, 1e30f};
    objmap::gathered_vertices vertices;
    const int count = static_cast<int>(std::size(places));
    vertices.count = count;
    vertices.coordinates.reset(new float[3 * count]);
    for (int i = 0; i < count; ++i) {
        // x to the right, z down the picture: the same place along both.
        vertices.coordinates[3 * i] = places[i];
        vertices.coordinates[3 * i + 1] = 0;
        vertices.coordinates[3 * i + 2] = places[i];
    }
    objmap::picture_view view;
    view.up = objmap::axis_y;
    view.scale = 1;
    view.width = view.height = 5;
    objmap::vertex_frame frame;
    objmap::screen_corners corners;
    ASSERT_TRUE(objmap::project_vertices(vertices, frame, view, 3, &corners));
    // Whether [low, high] holds the centre k + 0.5 of a pixel of the five.
    const auto holds_centre = [](double low, double high) {
        for (int k = 0; k < 5; ++k) {
            if (low <= k + 0.5 && k + 0.5 <= high) return true;
        }
        return false;
    };
    for (int a = 0; a < count; ++a) {
        for (int b = a; b < count; ++b) {
            for (int c : {a, b, (a + b) / 2}) {
                // Along x the three places; along y all at the middle centre, or all at a.
                const objmap::screen_corner middle = {corners[a].left, corners[a].right, 2, 2};
                const objmap::corner_box along_x = objmap::span_corners(corners[a], corners[b], corners[c]);
                const objmap::corner_box across = objmap::span_corners(corners[a], corners[b], middle);
                const double low = std::min({places[a], places[b], places[c]});
                const double high = std::max({places[a], places[b], places[c]});
                EXPECT_EQ(objmap::box_holds_pixel_centre(along_x, 5, 5), holds_centre(low, high))
                    << places[a] << " " << places[b] << " " << places[c];
                EXPECT_EQ(objmap::box_holds_pixel_centre(across, 5, 5),
                          holds_centre(std::min<double>(places[a], places[b]), std::max<double>(places[a], places[b])))
                    << places[a] << " " << places[b];
            }
        }
    }
}

// The face pass spans every triangle's three records field by field at
// once: the least first column and row and the most last ones, as one at a
// time gives them, whatever the records (fault marks, both ends of the range).
namespace {

// Three screen corners of random fields, half of them taken from ends.
template <std::size_t ends_count>
void make_random_corners(std::mt19937* random, const std::int16_t (&ends)[ends_count], objmap::screen_corner* corner) {
    const auto any = [&]() {
        return (*random)() % 2 ? ends[(*random)() % ends_count] : static_cast<std::int16_t>((*random)() % 32769 - 1);
    };
    for (int i = 0; i < 3; ++i) corner[i] = {any(), any(), any(), any()};
}

}  // namespace

TEST(PreviewView, ThreeCornersSpanTheLeastAndMostOfEachField) {
    const std::int16_t ends[] = {objmap::corner_stray, objmap::corner_infinite, -1, 0, 1, 2, 1000, 32766, 32767};
    std::mt19937 random(17);
    for (int trial = 0; trial < 20000; ++trial) {
        objmap::screen_corner corner[3];
        make_random_corners(&random, ends, corner);
        const objmap::corner_box box = objmap::span_corners(corner[0], corner[1], corner[2]);
        EXPECT_EQ(box.left, std::min({corner[0].left, corner[1].left, corner[2].left}));
        EXPECT_EQ(box.right, std::max({corner[0].right, corner[1].right, corner[2].right}));
        EXPECT_EQ(box.top, std::min({corner[0].top, corner[1].top, corner[2].top}));
        ASSERT_EQ(box.bottom, std::max({corner[0].bottom, corner[1].bottom, corner[2].bottom}));
    }
}

// The drawing reads each vertex's normal as normalise_vertex_normals left it:
// of length 1, already turned to the view's terms (to the right, to the top,
// up) for each view choose_view makes and any other, on one worker or many;
// a vertex whose sums are all 0 has none.
TEST(PreviewView, EachVertexsNormalIsKeptInTheViewsTerms) {
    const std::int64_t sums[][3] = {{0, 0, 0},       {5, 0, 0},     {0, -7, 0},    {0, 0, 9},
                                    {3, -4, 12},     {-1, -1, -1},  {1 << 30, -3, 77}, {0, 0, 0},
                                    {-123456789, 42, 987654321}};
    const std::int64_t count = static_cast<std::int64_t>(std::size(sums));
    objmap::vertex_bounds bounds;
    for (int axis = 0; axis < 3; ++axis) {
        bounds.low[axis] = 0;
        bounds.high[axis] = 10;
    }
    std::vector<objmap::picture_view> views;
    for (const int up : {objmap::axis_x, objmap::axis_y, objmap::axis_z}) views.push_back(objmap::choose_view(bounds, up, 64));
    objmap::picture_view unusual = views[0];
    unusual.right = objmap::axis_z;
    unusual.top = objmap::axis_x;
    unusual.top_negative = true;
    views.push_back(unusual);
    for (const objmap::picture_view& view : views) {
        for (const int workers : {1, 3}) {
            objmap::vertex_normals normals;
            ASSERT_TRUE(objmap::open_vertex_normals(&normals, count, count, bounds, workers));
            for (std::int64_t v = 0; v < count; ++v) {
                for (int axis = 0; axis < 3; ++axis) normals.sums[3 * v + axis].store(sums[v][axis]);
            }
            objmap::normalise_vertex_normals(&normals, count, view, workers);
            for (std::int64_t v = 0; v < count; ++v) {
                double found[3];
                const bool has = objmap::find_vertex_normal(normals, v, found);
                const double along[3] = {static_cast<double>(sums[v][0]), static_cast<double>(sums[v][1]),
                                         static_cast<double>(sums[v][2])};
                const double length = std::sqrt(along[0] * along[0] + along[1] * along[1] + along[2] * along[2]);
                ASSERT_EQ(has, length > 0) << v;
                if (!has) continue;
                double unit[3], turned[3];
                for (int axis = 0; axis < 3; ++axis) unit[axis] = along[axis] / length;
                objmap::turn_to_view(view, unit, turned);
                for (int axis = 0; axis < 3; ++axis) {
                    EXPECT_DOUBLE_EQ(found[axis], turned[axis]) << "vertex " << v << " axis " << axis << " up " << view.up;
                    EXPECT_EQ(std::signbit(found[axis]), std::signbit(turned[axis])) << "vertex " << v << " axis " << axis;
                }
            }
        }
    }
}

// The face pass weighs every triangle's three records at once: a fault, no
// pixel centre or one, as the span, its top and its pixel-centre test tell,
// for any records (fault marks, both ends of the range, at and beside the
// picture's edges) and pictures of every shape up to the longest side.
TEST(PreviewView, WeighingThreeCornersAtOnceTellsWhatTheirSpanDoes) {
    const int sides[][2] = {{1, 1}, {1, 7}, {5, 5}, {1024, 768}, {2, 32767}, {32767, 32767}};
    std::mt19937 random(18);
    for (const auto& side : sides) {
        const int width = side[0], height = side[1];
        const std::int16_t ends[] = {objmap::corner_stray,
                                     objmap::corner_infinite,
                                     -1,
                                     0,
                                     1,
                                     static_cast<std::int16_t>(width - 2),
                                     static_cast<std::int16_t>(width - 1),
                                     static_cast<std::int16_t>(width),
                                     static_cast<std::int16_t>(height - 1),
                                     static_cast<std::int16_t>(height),
                                     32767};
        for (int trial = 0; trial < 20000; ++trial) {
            objmap::screen_corner corner[3];
            make_random_corners(&random, ends, corner);
            const objmap::corner_box box = objmap::span_corners(corner[0], corner[1], corner[2]);
            const objmap::corner_reach expected = box.top < -1 ? objmap::reach_fault
                                                  : objmap::box_holds_pixel_centre(box, width, height)
                                                      ? objmap::reach_centre
                                                      : objmap::reach_none;
            ASSERT_EQ(objmap::weigh_corners(corner[0], corner[1], corner[2], width, height), expected)
                << width << " x " << height << ": " << box.left << " " << box.right << " " << box.top << " "
                << box.bottom;
        }
    }
}

// One worker adds each triangle's normal to its corners' sums its own way
// (inline, x and y at once); several add through their windows or
// atomically. Every way must leave the same whole numbers, for normals of
// every size and sign, ones past the sums' bound, infinite or NaN, and
// corners shared, far apart or at the last vertex.
TEST(PreviewNormals, EveryWayOfAddingATrianglesNormalLeavesTheSameSums) {
    const double huge = 1e30, nan = std::nan("");
    const double normals[][3] = {{0, 1, 0},        {-0.25, 2.5, 1e-9},   {3e6, -4e6, 5e6},     {-1e-12, 0, -0},
                                 {huge, -huge, 1}, {INFINITY, 0, -INFINITY}, {nan, 1, nan},    {7.9e11, -7.9e11, 1}};
    const std::int64_t count = 40000;
    const std::int64_t corners[][3] = {{0, 1, 2}, {2, 1, 3}, {5, 39999, 17}, {39999, 0, 20000}, {3, 4, 5}};
    objmap::vertex_bounds bounds = objmap::empty_bounds();
    for (int axis = 0; axis < 3; ++axis) {
        objmap::widen_bounds(&bounds, axis, -3);
        objmap::widen_bounds(&bounds, axis, 5);
    }
    objmap::vertex_normals one, atomic, windowed;
    ASSERT_TRUE(objmap::open_vertex_normals(&one, count, count, bounds, 1));
    ASSERT_TRUE(objmap::open_vertex_normals(&atomic, count, count, bounds, 4));
    ASSERT_TRUE(objmap::open_vertex_normals(&windowed, count, count, bounds, 4));
    ASSERT_TRUE(one.one_worker);
    ASSERT_FALSE(windowed.one_worker);
    objmap::normal_window one_window, window;
    for (int round = 0; round < 3; ++round) {
        for (const auto& normal : normals) {
            for (const auto& corner : corners) {
                objmap::add_triangle_normal(&one, &one_window, corner[0], corner[1], corner[2], normal[0], normal[1],
                                            normal[2]);
                objmap::add_face_normal(&atomic, corner, normal);
                objmap::add_triangle_normal(&windowed, &window, corner[0], corner[1], corner[2], normal[0], normal[1],
                                            normal[2]);
            }
        }
    }
    objmap::flush_normal_window(&one, &one_window);
    objmap::flush_normal_window(&windowed, &window);
    for (std::int64_t i = 0; i < 3 * count; ++i) {
        const std::int64_t sum = one.sums[i].load();
        ASSERT_EQ(sum, atomic.sums[i].load()) << "sum " << i;
        ASSERT_EQ(sum, windowed.sums[i].load()) << "sum " << i;
    }
    // And a sum holds what its triangles add: each normal scaled, held
    // within 2^62 either way and cut towards 0, NaN as 0, wrapping.
    std::uint64_t expected = 0;
    for (int round = 0; round < 3; ++round) {
        for (const auto& normal : normals) {
            const double held = std::min(std::max(normal[1] * one.scale, -objmap::largest_units), objmap::largest_units);
            const std::int64_t units = held == held ? static_cast<std::int64_t>(held) : 0;
            expected += 2 * static_cast<std::uint64_t>(units);  // vertex 1 is a corner of two triangles a round
        }
    }
    EXPECT_EQ(one.sums[3 * 1 + 1].load(), static_cast<std::int64_t>(expected));
}

TEST(PreviewView, TheLongSideGetsItsPixelsAndTheOtherItsShare) {
    objmap::vertex_bounds bounds = objmap::empty_bounds();
    const float corners[2][3] = {{-5, 0, 2}, {15, 1, 7}};
    for (const auto& corner : corners) {
        for (int axis = 0; axis < 3; ++axis) objmap::widen_bounds(&bounds, axis, corner[axis]);
    }
    const objmap::picture_view view = objmap::choose_view(bounds, objmap::axis_y, 1024);
    EXPECT_EQ(view.width, 1024);
    EXPECT_EQ(view.height, 256);
    const float top_left[3] = {-5, 0, 2};  // -z to the top: the lowest z is the top edge
    const objmap::view_point at = objmap::project_point(view, top_left);
    EXPECT_EQ(at.x, 0);
    EXPECT_EQ(at.y, 0);
    const objmap::picture_view point = objmap::choose_view(objmap::empty_bounds(), objmap::axis_y, 1024);
    EXPECT_EQ(point.width, 1);
    EXPECT_EQ(point.height, 1);
}

// Faces outside the vertices, degenerate ones, relative indices, a polygon and
// two unknown materials, one used twice.
const char* const faulty_mesh =
    "v 0 0 0\n"         // 1
    "v 1 0 0\n"         // 2
    "v 0 0 1\n"         // 3
    "f 1 2 99\n"        // 4: outside
    "f 0 1 2\n"         // 5: outside (0 is no vertex)
    "usemtl lava\n"     // 6
    "f 1 1 2\n"         // 7: degenerate
    "f 1 2 3 1\n"       // 8: (1 2 3) and the degenerate (1 3 1)
    "usemtl swamp\n"    // 9
    "f -1 -2 -3\n"      // 10
    "usemtl lava\n"     // 11
    "f 2 3 1\n"         // 12
    "usemtl forest\n"   // 13
    "f 1 2 3\n"         // 14
    "f 3 2 -4\n";       // 15: outside (-4 counts back past the first vertex)

TEST(PreviewSummary, CountsEachCodeEachUnknownMaterialAndEachFaultWithItsLines) {
    const objmap::mesh_preview preview = preview_of(faulty_mesh);
    ASSERT_EQ(preview.failure.status, 0);
    EXPECT_EQ(objmap::describe_mesh(preview),
              "3 vertices, 9 triangles\n"
              "triangles by terrain code:\n"
              "  11 forest: 2, 1 faulty\n"
              "       forest: 2, first on line 13\n"
              "  15 deep_ocean: 2, 2 faulty\n"
              "       before any material line: 2\n"
              "unknown materials (code 0 in map.txt, as ocean; magenta in the picture):\n"
              "  usemtl lava: 4 triangles, first on line 6\n"
              "  usemtl swamp: 1 triangle, first on line 9\n"
              "  faulty: 2\n"
              "triangles with an index outside the 3 vertices: 3, on lines 4, 5, 15\n"
              "triangles with two equal indices: 2, on lines 7, 8\n"
              "triangles before the first material line: 2, on lines 4, 5\n"
              "  They get code 15, deep_ocean, in map.txt: put a usemtl line before the first face to give them "
              "another.\n");
}

TEST(PreviewSummary, ThousandsOfMaterialsAreEachListedOnceWithTheirTrianglesAndFirstLine) {
    // 2,500 unknown names and 300 with a keyword, named again in any order,
    // in parts of a few lines and of many, on one worker and on three.
    std::string mesh = "v 0 0 0\nv 1 0 0\nv 0 0 1\n";
    std::int64_t line = 3;
    struct use {
        std::int64_t triangles = 0;
        std::int64_t first_line = 0;
    };
    std::map<std::string, use> unknown, known;
    std::mt19937 random(11);
    for (int i = 0; i < 9000; ++i) {
        const bool keyword = random() % 8 == 0;
        const std::string name =
            keyword ? "forest_" + std::to_string(random() % 300) : "lava_" + std::to_string(random() % 2500);
        mesh += "usemtl " + name + "\n";
        use& used = (keyword ? known : unknown)[name];
        if (used.first_line == 0) used.first_line = line + 1;
        const int triangles = 1 + static_cast<int>(random() % 3);
        for (int t = 0; t < triangles; ++t) mesh += "f 1 2 3\n";
        used.triangles += triangles;
        line += 1 + triangles;
    }
    const std::string whole = summary_of(mesh);
    for (const auto& [name, used] : unknown) {
        const std::string entry = "  usemtl " + name + ": " + objmap::count_of(used.triangles, "triangle", "triangles") +
                                  ", first on line " + std::to_string(used.first_line) + "\n";
        const std::size_t at = whole.find(entry);
        ASSERT_NE(at, std::string::npos) << entry;
        EXPECT_EQ(whole.find("  usemtl " + name + ": ", at + entry.size()), std::string::npos) << name;
    }
    for (const auto& [name, used] : known) {
        const std::string entry = "       " + name + ": " + std::to_string(used.triangles) + ", first on line " +
                                  std::to_string(used.first_line) + "\n";
        ASSERT_NE(whole.find(entry), std::string::npos) << entry;
    }
    for (std::uint64_t part_size : {std::uint64_t{100}, std::uint64_t{20000}}) {
        for (int threads : {1, 3}) {
            SCOPED_TRACE(testing::Message() << part_size << " bytes, " << threads << " threads");
            EXPECT_EQ(objmap::describe_mesh(preview_of(mesh, axis_y_up, 64, threads, part_size)), whole);
        }
    }
}

TEST(PreviewSummary, NamesTheFirstTenLinesOfAFaultAndTheCodesKeywords) {
    std::string mesh = "v 1 2 3\nusemtl ocean\n";
    for (int i = 0; i < 12; ++i) mesh += "f 1 1 1\n";
    const objmap::mesh_preview preview = preview_of(mesh);
    EXPECT_EQ(objmap::describe_mesh(preview),
              "1 vertex, 12 triangles\n"
              "triangles by terrain code:\n"
              "   0 ocean, steppe_mountain: 12, 12 faulty\n"
              "       ocean: 12, first on line 2\n"
              "triangles with an index outside the 1 vertex: none\n"
              "triangles with two equal indices: 12, on lines 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, ...\n"
              "no triangles to draw: every one is faulty\n");
    // Ten lines and no eleventh: no "...", however many triangles they hold.
    std::string ten = "v 1 2 3\nusemtl ocean\n";
    for (int i = 0; i < 10; ++i) ten += "f 1 1 1 1 1\n";
    EXPECT_NE(summary_of(ten).find("two equal indices: 30, on lines 3, 4, 5, 6, 7, 8, 9, 10, 11, 12\n"),
              std::string::npos);
    EXPECT_EQ(objmap::name_terrain_keywords(6), "");
    EXPECT_EQ(objmap::name_terrain_keywords(1), "mountain");
}

TEST(PreviewSummary, AnInfiniteCoordinateIsNamedAndNotDrawn) {
    const objmap::mesh_preview preview = preview_of("v 0 0 0\nv 1 0 0\nv 0 0 1e39\nv 0 0 1\nf 1 2 3\nf 1 2 4\n");
    EXPECT_EQ(objmap::describe_mesh(preview),
              "4 vertices, 2 triangles\n"
              "triangles by terrain code:\n"
              "  15 deep_ocean: 2, 1 faulty\n"
              "       before any material line: 2\n"
              "triangles with an index outside the 4 vertices: none\n"
              "triangles with two equal indices: none\n"
              "triangles with an infinite coordinate, not drawn: 1, on line 5\n"
              "triangles before the first material line: 2, on lines 5, 6\n"
              "  They get code 15, deep_ocean, in map.txt: put a usemtl line before the first face to give them "
              "another.\n");
}

TEST(PreviewWarnings, NamesWhatMapMakersGetWrongWithCountsAndLines) {
    struct warning_case {
        const char* name;
        std::string mesh;
        std::vector<std::string> lines;  // each must be in the summary
    };
    std::string utf16 = std::string("\xFF\xFE", 2);
    for (const char c : std::string("v 1 2 3\nv 4 5 6\nv 7 8 9\nf 1 2 3\n")) utf16 += std::string(1, c) + '\0';
    const warning_case cases[] = {
        {"a decimal comma", "v 1,5 2,5 3,5\nv 2 0 0\nv 0 0 2\nusemtl plain\nf 1 2 3\n",
         {"vertex lines with fewer than three numbers: 1, on line 1\n",
          "  Each keeps the numbers it lacks from the vertex line before (0 before any). Line 1 has a comma between "
          "digits: write decimals with a point, as 1.5, not 1,5.\n"}},
        {"short vertex lines", "usemtl plain\nv 1 2 3\nv 4\nv 5 6\nf 1 2 3\n",
         {"vertex lines with fewer than three numbers: 2, on lines 3, 4\n",
          "  Each keeps the numbers it lacks from the vertex line before (0 before any).\n"}},
        {"UTF-16", utf16,
         {"lines with a zero byte, which text doesn't hold: 5, on lines 1, 2, 3, 4, 5\n",
          "  map.obj looks like UTF-16 text: save it as UTF-8 or ASCII.\n",
          "no triangles to draw: map.obj holds no face lines\n"}},
        {"a binary file", std::string("\x7f" "ELF\x01\x01\0\0\nv\0\0\n\0\0\0", 16),
         {"lines with a zero byte, which text doesn't hold: 3, on lines 1, 2, 3\n",
          "  Each is read only up to its zero byte; a file of many is no OBJ text at all.\n"}},
        {"no faces", "v 1 2 3\nv 4 5 6\n", {"no triangles to draw: map.obj holds no face lines\n"}},
    };
    for (const warning_case& entry : cases) {
        SCOPED_TRACE(entry.name);
        const std::string summary = summary_of(entry.mesh);
        for (const std::string& line : entry.lines) EXPECT_NE(summary.find(line), std::string::npos) << summary;
    }
    // None of them on a sound mesh.
    const std::string sound = summary_of("usemtl plain\nv 0 0 0\nv 1 0 0\nv 0 0 1\nf 1 2 3\n");
    for (const char* warning : {"fewer than three", "zero byte", "no triangles", "stray", "before the first material"}) {
        EXPECT_EQ(sound.find(warning), std::string::npos) << warning;
    }
}

// A grid of 400 vertices with two strays far off, and triangles that reach them.
std::string mesh_with_strays() {
    std::string mesh = "usemtl plain\n";
    for (int j = 0; j < 20; ++j) {
        for (int i = 0; i < 20; ++i) mesh += "v " + std::to_string(i) + " 0 " + std::to_string(j) + "\n";
        if (j == 7) mesh += "v 100000 0 0\n";  // line 162: vertex 161
    }
    mesh += "v 0 -5000 0\n";  // line 403: vertex 402
    for (int j = 0; j + 1 < 20; ++j) {
        for (int i = 0; i + 1 < 20; ++i) {
            const int a = j * 20 + i + 1 + (j > 7 ? 1 : 0);
            const int below = a + 20 + (j == 7 ? 1 : 0);
            mesh += "f " + std::to_string(a) + " " + std::to_string(below) + " " + std::to_string(a + 1) + "\n";
        }
    }
    mesh += "f 1 161 2\nf 402 3 4\n";
    return mesh;
}

TEST(PreviewWarnings, StrayVerticesAreListedLeftOutOfTheFrameAndTheirTrianglesNotDrawn) {
    const std::string mesh = mesh_with_strays();
    const objmap::mesh_preview preview = preview_of(mesh, -1, 100);
    ASSERT_EQ(preview.failure.status, 0);
    const std::string summary = objmap::describe_mesh(preview);
    EXPECT_NE(summary.find("stray vertices, far outside the rest of the mesh: 2, on lines 162, 403\n"),
              std::string::npos)
        << summary;
    EXPECT_NE(summary.find("triangles that reach a stray vertex, not drawn: 2, on lines 765, 766\n"), std::string::npos)
        << summary;
    // The grid fills the picture: 19 units across 100 pixels.
    EXPECT_EQ(preview.view.width, 100);
    EXPECT_EQ(preview.view.height, 100);
    EXPECT_TRUE(is_shade_of(pixel_at(preview, 47, 47), objmap::terrain_colour(3)));
    EXPECT_EQ(preview.faults.drawn, 19 * 19);
    EXPECT_EQ(preview.faults.faulty_in_class[3], 2);
}

TEST(PreviewPicture, AFaultyTrianglesCornersAreMarkedWithARingNoColourIs) {
    // A plain square, and a triangle with two equal indices at its middle vertex 5.
    const objmap::mesh_preview preview = preview_of(
        "usemtl plain\nv 0 0 0\nv 10 0 0\nv 0 0 10\nv 10 0 10\nv 5 0 5\nf 1 2 4 3\nf 5 5 1\n", -1, 101);
    ASSERT_EQ(preview.failure.status, 0);
    const objmap::rgb_colour centre = pixel_at(preview, 50, 50);
    const objmap::rgb_colour ring = pixel_at(preview, 52, 50);
    const objmap::rgb_colour outside = pixel_at(preview, 54, 50);
    EXPECT_EQ(centre.red + centre.green + centre.blue, 0);
    EXPECT_EQ(ring.red + ring.green + ring.blue, 3 * 255);
    EXPECT_EQ(outside.red + outside.green + outside.blue, 0);
    EXPECT_TRUE(is_shade_of(pixel_at(preview, 60, 50), objmap::terrain_colour(3)));
    // Its other corner, vertex 1, is the top left corner.
    const objmap::rgb_colour corner = pixel_at(preview, 2, 0);
    EXPECT_EQ(corner.red + corner.green + corner.blue, 3 * 255);
}

// Every kind of line the parts must hand on: vertex and face lines that take
// what they don't supply from the lines before, relative indices, polygons,
// materials known and unknown, CR LF, over-long lines.
std::string mixed_mesh() {
    const char* const materials[] = {"usemtl ocean\n", "usemtl lava\n", "usemtl snowy_plain\r\n", "usemtl tar\n",
                                     "usemtl forest\n"};
    std::string mesh = "\xEF\xBB\xBF# mixed\nf 1 2\n";
    for (int i = 0; i < 3000; ++i) {
        const std::string n = std::to_string(i);
        mesh += "v " + std::to_string(i % 50) + " " + std::to_string((i * 7) % 13) + "." + n + " " +
                std::to_string(i / 50) + "\n";
        if (i % 11 == 0) mesh += "v " + std::to_string(i % 50 + 1) + "\n";
        if (i % 97 == 0) mesh += materials[(i / 97) % 5];
        if (i % 701 == 0) mesh += "# " + std::string(2000, 'x') + "\n";
        if (i < 60) continue;
        if (i % 13 == 0) mesh += "f -1 -2/1 -51//1 -52/1/1\r\n";
        else if (i % 17 == 0) mesh += "f " + n + "\n";
        else if (i % 19 == 0) mesh += "f " + n + " " + std::to_string(i + 90000) + "\n";
        else mesh += "f " + n + " " + std::to_string(i - 1) + " " + std::to_string(i - 50) + "\n";
    }
    return mesh;
}

TEST(PreviewInParts, EveryPartSizeAndThreadCountGivesTheSamePreview) {
    const std::string mesh = mixed_mesh();
    const objmap::mesh_preview whole = preview_of(mesh, -1, 300, 1, std::uint64_t{1} << 40);
    ASSERT_EQ(whole.failure.status, 0);
    const std::string summary = objmap::describe_mesh(whole);
    EXPECT_NE(summary.find("usemtl tar"), std::string::npos);
    EXPECT_NE(summary.find("triangles with an index outside"), std::string::npos);
    for (std::uint64_t part_size : {std::uint64_t{333}, std::uint64_t{4096}, std::uint64_t{65536}}) {
        for (int threads : {1, 3, 8}) {
            // Room for every triangle to draw, none (drawn by a second
            // reading) or too little halfway through.
            for (std::int64_t kept : {objmap::kept_by_picture, std::int64_t{0}, std::int64_t{40}}) {
                SCOPED_TRACE(testing::Message() << part_size << " bytes, " << threads << " threads, " << kept
                                                << " kept");
                const objmap::mesh_preview parts = preview_of(mesh, -1, 300, threads, part_size, false, kept);
                ASSERT_EQ(parts.failure.status, 0);
                EXPECT_EQ(objmap::describe_mesh(parts), summary);
                EXPECT_EQ(parts.view.up, whole.view.up);
                EXPECT_TRUE(parts.pixels == whole.pixels);
            }
        }
    }
}

TEST(PreviewInParts, WaitingFacesReadBackAsTheyWereAddedAcrossBlocks) {
    const std::int64_t most = std::numeric_limits<std::int64_t>::max();
    const std::int64_t least = std::numeric_limits<std::int64_t>::min();
    // Steps of 1 to 16 lines and far beyond, indices at both ends and
    // changing sign, no own field, and materials known, unknown and changed.
    std::vector<objmap::waiting_face> faces = {
        {1, {0, 0, 0}, 1, 15, false},         {2, {5, 0, 0}, 1, 15, false},
        {17, {-1, 7, 0}, 2, 15, false},       {33, {most, least, 0}, 2, 3, false},
        {34, {least, most, 0}, 2, 3, true},   {most, {0, 0, 0}, 0, 3, true},
        {least, {-5, 0, 0}, 1, -7, false},    {0, {most, 0, 0}, 1, 2147483647, false},
    };
    std::mt19937_64 random(7);
    std::int64_t line = 100;
    for (int i = 0; i < 20000; ++i) {
        line += 1 + static_cast<std::int64_t>(random() % (i % 3 == 0 ? 40 : 4));
        const int held = static_cast<int>(random() % 3);
        faces.push_back({line,
                         {static_cast<std::int64_t>(random()) >> (random() % 64),
                          static_cast<std::int64_t>(random() % 1000), 0},
                         held,
                         static_cast<objmap::terrain_code>(i / 1000 % 16),
                         i % 3000 == 0});
    }
    objmap::waiting_faces kept;
    for (const objmap::waiting_face& face : faces) objmap::add_waiting_face(&kept, face);
    EXPECT_GT(kept.blocks.size(), 8u);
    objmap::waiting_face_reader reader = objmap::read_waiting_faces(kept);
    for (std::size_t i = 0; i < faces.size(); ++i) {
        SCOPED_TRACE(i);
        objmap::waiting_face face;
        ASSERT_TRUE(objmap::read_next_waiting_face(&reader, &face));
        EXPECT_EQ(face.line, faces[i].line);
        ASSERT_EQ(face.fields_held, faces[i].fields_held);
        for (int field = 0; field < face.fields_held; ++field) EXPECT_EQ(face.index[field], faces[i].index[field]);
        EXPECT_EQ(face.code, faces[i].code);
        EXPECT_EQ(face.unknown, faces[i].unknown);
        // What the caller does with a face read must not change the next.
        face.index[2] = face.index[1] = face.index[0] = -9;
    }
    objmap::waiting_face after;
    EXPECT_FALSE(objmap::read_next_waiting_face(&reader, &after));
    // `f k` lines one after another, k below 1000: three bytes or so each,
    // the blocks' sizes included.
    objmap::waiting_faces usual;
    for (int i = 0; i < 100000; ++i) {
        objmap::add_waiting_face(&usual, {1000 + i, {static_cast<std::int64_t>(random() % 1000), 0, 0}, 1, 15, false});
    }
    std::size_t bytes = 0;
    for (std::size_t block = 0; block < usual.blocks.size(); ++block) {
        bytes += std::size_t{256} << std::min<std::size_t>(block, 8);
    }
    EXPECT_LT(bytes, std::size_t{4} * 100000);
}

TEST(PreviewInParts, PartsWhoseEveryFaceLineWaitsGiveThePreviewOfTheWholeFile) {
    // One full face line, then thousands that supply one or two corners and
    // take the rest from before their part: in parts every one waits, in one
    // part none does. Some are relative, outside the vertices or have two
    // equal indices, and the materials change among them.
    std::string mesh;
    std::mt19937 random(3);
    for (int i = 0; i < 400; ++i) {
        mesh += "v " + std::to_string(random() % 1000) + " " + std::to_string(random() % 1000) + " " +
                std::to_string(random() % 30) + "\n";
    }
    mesh += "f 1 2 3\n";
    const char* const materials[] = {"usemtl forest\n", "usemtl lava\n", "usemtl snowy_plain\n"};
    for (int i = 0; i < 12000; ++i) {
        const std::string a = std::to_string(1 + random() % 400);
        if (i % 1500 == 7) mesh += materials[i / 1500 % 3];
        if (i % 97 == 0) mesh += "f -" + a + "\n";
        else if (i % 89 == 0) mesh += "f " + std::to_string(400 + random() % 9000) + "\n";
        else if (i % 5 == 0) mesh += "f " + a + " " + std::to_string(1 + random() % 400) + "\n";
        else mesh += "f " + a + "\n";
    }
    for (bool flat : {false, true}) {
        const objmap::mesh_preview whole = preview_of(mesh, axis_y_up, 300, 1, std::uint64_t{1} << 40, flat);
        ASSERT_EQ(whole.failure.status, 0);
        const std::string summary = objmap::describe_mesh(whole);
        EXPECT_NE(summary.find("triangles with an index outside"), std::string::npos);
        EXPECT_NE(summary.find("snowy_plain"), std::string::npos);
        for (std::uint64_t part_size : {std::uint64_t{1000}, std::uint64_t{30000}}) {
            for (int threads : {1, 3}) {
                SCOPED_TRACE(testing::Message() << part_size << " bytes, " << threads << " threads, flat " << flat);
                const objmap::mesh_preview parts = preview_of(mesh, axis_y_up, 300, threads, part_size, flat);
                ASSERT_EQ(parts.failure.status, 0);
                EXPECT_EQ(objmap::describe_mesh(parts), summary);
                EXPECT_TRUE(parts.pixels == whole.pixels);
            }
        }
    }
}

// A grid whose triangles are smaller than a pixel, as a large mesh's are:
// most hold one pixel centre or none. Those kept, which hold theirs, draw
// the picture of all drawn as read.
TEST(PreviewInParts, TrianglesSmallerThanAPixelKeptDrawWhatTheyDrawAsRead) {
    std::string mesh = "usemtl grass\n";
    constexpr int side = 90;
    for (int row = 0; row < side; ++row) {
        for (int column = 0; column < side; ++column) {
            mesh += "v " + std::to_string(column) + " " + std::to_string((column * column + 3 * row) % 7) + " " +
                    std::to_string(row) + "\n";
        }
    }
    for (int row = 0; row + 1 < side; ++row) {
        for (int column = 0; column + 1 < side; ++column) {
            const std::string a = std::to_string(row * side + column + 1), b = std::to_string(row * side + column + 2),
                              c = std::to_string((row + 1) * side + column + 1),
                              d = std::to_string((row + 1) * side + column + 2);
            mesh += "f " + a + " " + b + " " + d + "\nf " + a + " " + d + " " + c + "\n";
        }
    }
    const objmap::mesh_preview kept = preview_of(mesh, -1, 50, 1, std::uint64_t{1} << 40);
    ASSERT_EQ(kept.failure.status, 0);
    for (int threads : {1, 3}) {
        const objmap::mesh_preview read_again = preview_of(mesh, -1, 50, threads, 4096, false, 0);
        ASSERT_EQ(read_again.failure.status, 0);
        EXPECT_EQ(objmap::describe_mesh(read_again), objmap::describe_mesh(kept));
        EXPECT_TRUE(read_again.pixels == kept.pixels) << threads << " threads";
    }
}

// The vertex pass over mesh in the parts of plan, after the counting.
void gather_in_parts(const std::string& mesh, const objmap::part_plan& plan, objmap::gathered_vertices* vertices) {
    objmap_test::memory_file file;
    file.bytes = mesh;
    const objmap::byte_source source = objmap_test::memory_source(&file);
    objmap::mesh_survey survey;
    objmap::count_mesh(source, mesh.size(), plan, &survey);
    int error = 0;
    ASSERT_TRUE(source.rewind(source.context, &error));
    objmap::run_failure failure;
    ASSERT_TRUE(objmap::gather_vertices(source, plan, &survey, vertices, &failure));
    ASSERT_EQ(failure.status, 0);
}

// Vertex lines of the usual shape, read straight into their floats, among
// every other kind (short ones, whole numbers, exponents, a zero byte,
// CR LF, comments, faces, a line longer than the reader keeps): on every
// part size and thread count each vertex's coordinates are the line parser's
// floats bit for bit, with the fields a short line lacks held from the line
// before, and the short lines are those the parser finds.
// Slivers fanning out from one edge, and a grid whose every triangle shows,
// each mesh in one part: kept, their drawing is spread over the workers a
// few thousand triangles at a time, and every number of workers gives the
// picture of the triangles drawn as they are read, on one worker.
TEST(PreviewInParts, AManyTrianglePartGivesTheSamePictureOnAnyNumberOfWorkers) {
    std::mt19937 random(5);
    std::uniform_real_distribution<double> unit(0, 1);
    std::string slivers = "v 0 0 0\nv 0 0.5 0\nv 0 0.501 0\n";
    constexpr int vertices = 2000;
    for (int i = 3; i < vertices; ++i) {
        slivers += "v " + std::to_string(unit(random)) + " " + std::to_string(unit(random)) + " " +
                   std::to_string(0.01 * unit(random)) + "\n";
    }
    slivers += "usemtl plain\nf 1 2 3\n";
    for (int i = 0; i < 10000; ++i) slivers += "f " + std::to_string(4 + static_cast<int>(random() % (vertices - 3))) + "\n";
    std::string grid = "usemtl plain\n";
    constexpr int side = 90;
    for (int j = 0; j < side; ++j) {
        for (int i = 0; i < side; ++i) {
            grid += "v " + std::to_string(i) + " " + std::to_string(j) + " " + std::to_string(0.3 * unit(random)) + "\n";
        }
    }
    for (int j = 0; j + 1 < side; ++j) {
        for (int i = 0; i + 1 < side; ++i) {
            const int a = j * side + i + 1;
            grid += "f " + std::to_string(a) + " " + std::to_string(a + 1) + " " + std::to_string(a + side) + "\n";
            grid += "f " + std::to_string(a + 1) + " " + std::to_string(a + side + 1) + " " + std::to_string(a + side) + "\n";
        }
    }
    for (const std::string* mesh : {&slivers, &grid}) {
        const objmap::mesh_preview read = preview_of(*mesh, -1, 300, 1, std::uint64_t{1} << 40, false, 0);
        ASSERT_EQ(read.failure.status, 0);
        for (int threads : {1, 2, 3, 8}) {
            const objmap::mesh_preview kept = preview_of(*mesh, -1, 300, threads, std::uint64_t{1} << 40);
            ASSERT_EQ(kept.failure.status, 0);
            EXPECT_TRUE(kept.pixels == read.pixels) << (mesh == &grid ? "grid, " : "slivers, ") << threads << " threads";
        }
    }
}

TEST(PreviewInParts, EachCoordinateIsTheLineParsersFloatOnEveryPartSize) {
    std::mt19937_64 random(4242);
    const auto usual = [&random]() {
        std::string number = random() % 2 ? "-" : "";
        number += std::to_string(random() % (random() % 2 ? 10 : 10000)) + ".";
        const int decimals = 1 + static_cast<int>(random() % 7);
        for (int d = 0; d < decimals; ++d) number += static_cast<char>('0' + random() % 10);
        return number;
    };
    std::string mesh = "v 1.25 2.5 -3.125\n# vertices\n";
    for (int i = 0; i < 4000; ++i) {
        const int kind = static_cast<int>(random() % 40);
        if (kind == 0) mesh += "v " + usual() + "\n";
        else if (kind == 1) mesh += "v " + std::to_string(i) + " 2 " + std::to_string(i % 7) + "\n";
        else if (kind == 2) mesh += "v " + usual() + " 1e-3 " + usual() + "\n";
        else if (kind == 3) mesh += std::string("v 1.5 2.5\0 3.5\n", 15);
        else if (kind == 4) mesh += "v " + usual() + " " + usual() + " " + usual() + "\r\n";
        else if (kind == 5) mesh += "f 1 2 3\n# " + std::string(random() % 3 == 0 ? 1500 : 10, 'x') + "\n";
        else if (kind == 6) mesh += "v 1,5 2,5 3,5\n";
        else mesh += "v " + usual() + " " + usual() + " " + usual() + "\n";
    }
    mesh += "f 1 2 3\n";
    // The parser's floats, line by line.
    std::vector<float> expected;
    std::vector<std::int64_t> short_lines;
    std::int64_t first_comma_line = 0;
    {
        objmap_test::memory_file file;
        file.bytes = mesh;
        std::vector<char> buffer(objmap::minimum_input_capacity);
        objmap::mesh_input input;
        objmap::open_mesh_input(&input, objmap_test::memory_source(&file), buffer.data(), buffer.size());
        objmap::mesh_line line;
        float held[3] = {0, 0, 0};
        for (std::int64_t number = 1; objmap::read_mesh_line(&input, &line); ++number) {
            if (objmap::classify_line_start(line) != objmap::line_kind::vertex) continue;
            if (objmap::parse_vertex_values(line, held) < 3) {
                short_lines.push_back(number);
                const bool comma = std::string(line.text, line.length).find(',') != std::string::npos;
                if (comma && first_comma_line == 0) first_comma_line = number;
            }
            expected.insert(expected.end(), held, held + 3);
        }
    }
    ASSERT_GT(short_lines.size(), 100u);
    for (std::uint64_t part_size : {std::uint64_t{1} << 40, std::uint64_t{97}, std::uint64_t{333}, std::uint64_t{4096}}) {
        for (int threads : {1, 3}) {
            SCOPED_TRACE(testing::Message() << part_size << " bytes a part, " << threads << " threads");
            objmap::gathered_vertices vertices;
            ASSERT_NO_FATAL_FAILURE(gather_in_parts(mesh, plan_of(threads, part_size), &vertices));
            ASSERT_EQ(3 * vertices.count, static_cast<std::int64_t>(expected.size()));
            for (std::size_t i = 0; i < expected.size(); ++i) {
                ASSERT_EQ(std::memcmp(&vertices.coordinates[i], &expected[i], sizeof(float)), 0)
                    << "vertex " << i / 3 << ": " << vertices.coordinates[i] << " against " << expected[i];
            }
            ASSERT_EQ(vertices.short_lines.count, static_cast<std::int64_t>(short_lines.size()));
            EXPECT_EQ(vertices.decimal_comma_line, first_comma_line);
            for (int i = 0; i < vertices.short_lines.lines_kept; ++i) {
                EXPECT_EQ(vertices.short_lines.lines[i], short_lines[static_cast<std::size_t>(i)]);
            }
        }
    }
}

// The frame of a mesh without strays is the box the vertex pass widened in
// every part: on every part size and thread count it is the box of every
// vertex's coordinates taken in file order, to the bit. Signed zeros at the
// box's sides keep the first one met, fields a short line lacks come from
// the line before (in another part too), and infinite coordinates are left out.
TEST(PreviewInParts, TheBulkOfAMeshWithoutStraysIsItsCoordinatesBoxInFileOrder) {
    const std::string meshes[] = {
        "v 0 -0.0 5\nv -0.0 0 5.5\nv 2.5 0.0 -0.0\nv 0.0\nv 1e39 -1e39 0\nv 3 -0 0.0\nf 1 2 3\n",
        "v -0.0 0.0 -0\nv -0\nv 0.0 -0.0\nv 1.5 2.5 -3.5\nv -0.0 0 0\nv 0.0 -0.0 0.0\nv 4\nf 1 2 3\n",
        "v 1e39 2 3\nv -1e39\nv 1 -2 -0.0\nv 0.0 -0.0 0\nf 1 2 3\n",
        // The first vertex's missing fields are +0, before the -0 of the next.
        "v 1\nv 2 -0.0 -0.0\nv 3 1 1\nf 1 2 3\n",
        "v 1\nv 2 -0.0 -0.0\nv 3 -1 -1\nf 1 2 3\n",
    };
    for (const std::string& mesh : meshes) {
        for (std::uint64_t part_size : {std::uint64_t{1} << 40, std::uint64_t{5}, std::uint64_t{12}, std::uint64_t{30}}) {
            for (int threads : {1, 3}) {
                SCOPED_TRACE(testing::Message() << mesh << part_size << " bytes a part, " << threads << " threads");
                objmap::gathered_vertices vertices;
                ASSERT_NO_FATAL_FAILURE(gather_in_parts(mesh, plan_of(threads, part_size), &vertices));
                objmap::vertex_bounds expected = objmap::empty_bounds();
                for (std::int64_t i = 0; i < vertices.count; ++i) {
                    for (int axis = 0; axis < 3; ++axis) {
                        objmap::widen_bounds(&expected, axis, vertices.coordinates[3 * i + axis]);
                    }
                }
                const objmap::vertex_frame frame = objmap::find_vertex_frame(vertices);
                EXPECT_FALSE(frame.has_strays);
                const objmap::vertex_bounds* both[] = {&vertices.bounds, &frame.bulk};
                for (const objmap::vertex_bounds* bounds : both) {
                    EXPECT_EQ(std::memcmp(bounds, &expected, sizeof expected), 0)
                        << bounds->low[0] << " " << bounds->low[1] << " " << bounds->low[2] << " to "
                        << bounds->high[0] << " " << bounds->high[1] << " " << bounds->high[2];
                }
            }
        }
    }
}

// Whether a frame finds strays is whether any vertex is one: meshes with
// none, and with one to three far off along each axis either way, or just
// beyond the frame's edge.
TEST(PreviewInParts, AFrameHasStraysExactlyWhereAVertexIsOne) {
    std::mt19937 random(7);
    std::uniform_real_distribution<double> unit(0, 1);
    for (int round = 0; round < 60; ++round) {
        std::string mesh;
        for (int i = 0; i < 400; ++i) {
            mesh += "v " + std::to_string(unit(random) * 10) + " " + std::to_string(unit(random)) + " " +
                    std::to_string(unit(random) * 10) + "\n";
        }
        const int strays = round % 4;
        for (int i = 0; i < strays; ++i) {
            const double far = (round % 3 == 0 ? 30.5 : 1e6) * (i % 2 == 0 ? 1 : -1);
            std::string coordinates[3] = {"1", "0.5", "1"};
            coordinates[(round + i) % 3] = std::to_string(far);
            mesh += "v " + coordinates[0] + " " + coordinates[1] + " " + coordinates[2] + "\n";
        }
        mesh += "f 1 2 3\n";
        objmap::gathered_vertices vertices;
        ASSERT_NO_FATAL_FAILURE(gather_in_parts(mesh, plan_of(1, usual_part_size), &vertices));
        const objmap::vertex_frame frame = objmap::find_vertex_frame(vertices);
        bool any = false;
        for (std::int64_t i = 0; i < vertices.count; ++i) {
            any = any || objmap::is_stray(frame, vertices.coordinates.get() + 3 * i);
        }
        EXPECT_EQ(frame.has_strays, any) << round;
        EXPECT_EQ(frame.has_strays, strays > 0) << round;
    }
}

// A mesh of more vertices than the sample holds, whose vertex lines repeat
// three corners (a stack of level triangles over one another, rising a
// little each time): the sample meets all three kinds, so none is a stray,
// where every third vertex, as an even step over 210,000 would take, meets
// one kind only and makes the others strays.
TEST(PreviewInParts, AMeshWhoseVertexLinesRepeatHasNoStrayOfItsOwn) {
    std::string mesh;
    for (int i = 0; i < 70000; ++i) {
        const std::string z = " " + std::to_string(i * 1e-5) + "\n";
        mesh += "v -1 -1" + z + "v 3 -1" + z + "v -1 3" + z;
    }
    objmap::gathered_vertices vertices;
    ASSERT_NO_FATAL_FAILURE(gather_in_parts(mesh, plan_of(3, usual_part_size), &vertices));
    ASSERT_EQ(vertices.count, 210000);
    const objmap::vertex_frame frame = objmap::find_vertex_frame(vertices);
    EXPECT_FALSE(frame.has_strays);
    EXPECT_EQ(frame.bulk.low[0], -1);
    EXPECT_EQ(frame.bulk.high[0], 3);
    EXPECT_EQ(frame.bulk.high[1], 3);
}

// Small meshes cut into parts at every byte, so that each of their lines is
// some part's first, its last, or split by a part's start, read where it
// stands or at the edge of what a read buffered: what the passes
// note of a line and settle in file order (the material in force, faces
// before any material line, zero bytes, UTF-16 at the file's start only,
// held vertex fields and indices, line numbers) gives the preview of the
// whole.
TEST(PreviewInParts, EveryLineAtAPartsStartGivesTheSamePreview) {
    std::string utf16 = std::string("\xFF\xFE", 2);
    for (const char c : std::string("v 1 2 3\nv 4 5 6\nf 1 2 3\n")) utf16 += std::string(1, c) + '\0';
    const std::string meshes[] = {
        // Faces before any material, then materials known and unknown, a
        // material repeated, zero bytes in several kinds of line, a later
        // line that looks like UTF-16, short vertex and face lines.
        std::string("v 0 0 0\nv 4 0 0\nv 0 0 4\nf 1 2 3\nf -1 -2\nv 4 1 4\n# z\0z\nusemtl tar\nf 2 4 3\n"
                    "v 2\nusemtl forest\nf 4 5 3\nv 1 2\0 3\n\xFF\xFEv\0 \0\nusemtl tar\nf 5 6 4\nf -3\n"
                    "usemtl ocean\nf 1 3 5 6\nv 9 9\nf 6 7 1\n",
                    176),
        // No material line at all, a part of comments only, a face line
        // with a zero byte.
        std::string("v 0 0 0\nv 4 0 0\nv 0 0 4\nv 4 0 4\nf 1 2 3\n# a comment\n# another\n# and more\nf 2 4 3\0 1\n"
                    "f 4\n",
                    88),
        // UTF-16 in the first part only.
        utf16,
        // Face lines after all vertex lines, as in most meshes: plain ones
        // (CR LF, tabs, a long one) among a polygon, a zero byte, a material
        // line and a comment, so that parts of face lines alone are of
        // every kind.
        std::string("v 0 0 0\nv 4 0 0\nv 0 0 4\nv 4 0 4\nf 1 2 3\r\nf 2 4 3\nf\t1\t2\t3\nf 1 2 4 3\nf 3 2\0 1\n"
                    "f 1 2 3\nusemtl snow\nf 2 4 3\n# z\nf 1 2 3\nf 1            2            3            \nf 2 4 3\n",
                    166),
    };
    for (const std::string& lines : meshes) {
        SCOPED_TRACE(testing::Message() << lines.size() << " bytes");
        // A long last line, so that reads buffer a line reader's window past
        // every line before it, as they do in a large file.
        const std::string mesh = lines + "# " + std::string(objmap::line_window, '-') + "\n";
        const objmap::mesh_preview whole = preview_of(mesh, axis_y_up, 40, 1, std::uint64_t{1} << 40);
        ASSERT_EQ(whole.failure.status, 0);
        const std::string summary = objmap::describe_mesh(whole);
        for (std::uint64_t part_size = 1; part_size <= lines.size() + 1; ++part_size) {
            for (int threads : {1, 3}) {
                SCOPED_TRACE(testing::Message() << part_size << " bytes a part, " << threads << " threads");
                const objmap::mesh_preview parts = preview_of(mesh, axis_y_up, 40, threads, part_size);
                ASSERT_EQ(parts.failure.status, 0);
                EXPECT_EQ(objmap::describe_mesh(parts), summary);
                EXPECT_TRUE(parts.pixels == whole.pixels);
            }
        }
    }
    // What the seams must not lose.
    const std::string first = objmap::describe_mesh(preview_of(meshes[0], axis_y_up, 40, 1, std::uint64_t{1} << 40));
    for (const char* line : {"lines with a zero byte, which text doesn't hold: 3, on lines 7, 13, 14\n",
                             "triangles before the first material line: 2, on lines 4, 5\n"}) {
        EXPECT_NE(first.find(line), std::string::npos) << first;
    }
    EXPECT_EQ(first.find("UTF-16"), std::string::npos) << first;
    const std::string faces = objmap::describe_mesh(preview_of(meshes[3], axis_y_up, 40, 7, 2));
    for (const char* line : {"lines with a zero byte, which text doesn't hold: 1, on line 9\n",
                             "triangles before the first material line: 7, on lines 5, 6, 7, 8, 9, 10\n",
                             "       snow: 4, first on line 11\n"}) {
        EXPECT_NE(faces.find(line), std::string::npos) << faces;
    }
    EXPECT_NE(objmap::describe_mesh(preview_of(meshes[2], axis_y_up, 40, 1, 1)).find("UTF-16"), std::string::npos);
}

// What map.txt's face records say: triangles for each code, and those with an
// index outside the vertices or two equal indices.
struct record_counts {
    std::vector<std::int64_t> codes = std::vector<std::int64_t>(objmap::terrain_code_count);
    std::int64_t outside = 0;
    std::int64_t degenerate = 0;
    bool operator==(const record_counts& other) const {
        return codes == other.codes && outside == other.outside && degenerate == other.degenerate;
    }
};

record_counts count_records(const std::string& map_txt) {
    record_counts counts;
    std::int64_t vertices = -1;
    std::size_t start = 0;
    while (start < map_txt.size()) {
        const std::size_t end = map_txt.find("\r\n", start);
        const std::string line = map_txt.substr(start, end - start);
        start = end + 2;
        if (vertices < 0) vertices = std::stoll(line);
        if (line.compare(0, 2, "  ") != 0) continue;
        std::int64_t code, zero, three, index[3];
        std::istringstream fields(line);
        fields >> code >> zero >> three >> index[0] >> index[1] >> index[2];
        ++counts.codes[static_cast<std::size_t>(code)];
        bool outside = false;
        for (std::int64_t i : index) outside = outside || i < 0 || i >= vertices;
        counts.outside += outside ? 1 : 0;
        counts.degenerate += index[0] == index[1] || index[1] == index[2] || index[0] == index[2] ? 1 : 0;
    }
    return counts;
}

TEST(PreviewInParts, CountsWhatTheConvertersMapTxtHolds) {
    std::string repeats = "v 0 0 0\nv 1 0 0\nv 0 0 1\nv 1 0 1\nf 1 2 3\n";
    for (int i = 0; i < 3000; ++i) repeats += i % 7 == 0 ? "f 4 4\n" : "f 4\n";
    for (const std::string& mesh :
         {std::string(faulty_mesh), mixed_mesh(), std::string(coloured_mesh), repeats}) {
        SCOPED_TRACE(mesh.size());
        objmap_test::memory_file file;
        file.bytes = mesh;
        objmap_test::memory_sink sink;
        ASSERT_EQ(objmap_test::convert_in_memory(&file, &sink).status, 0);
        const objmap::mesh_preview preview = preview_of(mesh, -1, 100, 3, 4096);
        record_counts seen;
        for (int code = 0; code < objmap::terrain_code_count; ++code) seen.codes[code] = preview.survey.code_triangles[code];
        for (const objmap::material_use& material : preview.survey.materials) {
            if (objmap::is_unknown(material)) seen.codes[0] += material.triangles;
        }
        seen.outside = preview.faults.kind[objmap::fault_outside].count;
        seen.degenerate = preview.faults.kind[objmap::fault_degenerate].count;
        EXPECT_TRUE(seen == count_records(sink.bytes));
        EXPECT_GT(seen.outside + seen.degenerate + seen.codes[0], 0);
    }
}

// map.obj read otherwise after the counting than the counting saw it: the
// vertex pass meets another vertex count or a part that starts elsewhere,
// the face passes another triangle count; each is the converter's change.
TEST(PreviewInParts, AMapObjChangedAfterTheCountingIsReportedAsTheConversionReportsIt) {
    const std::string mesh = "usemtl plain\nv 0 0 0\nv 1 0 0\nv 0 0 1\nf 1 2 3\n# end\n";
    // Parts of face lines alone between the vertices and the end.
    const std::string faces = "usemtl plain\nv 0 0 0\nv 1 0 0\nv 0 0 1\nf 1 2 3\nf 1 3 2\nf 2 1 3\nf 2 3 1\n# end\n";
    struct change {
        const std::string* before;
        std::string after;
        bool whole_too;  // seen in one part too, not only where parts start
    };
    const change changes[] = {
        {&mesh, mesh + "v 5 5 5\n", true},              // a vertex more
        {&mesh, mesh + "f 1 3 2\n", true},              // a triangle more
        {&mesh, "# a new first line\n" + mesh, false},  // the parts' lines start elsewhere
        // A face line become a vertex line or a material line, or two face
        // lines one, in a part of face lines alone.
        {&faces, "usemtl plain\nv 0 0 0\nv 1 0 0\nv 0 0 1\nf 1 2 3\nf 1 3 2\nv 2 1 3\nf 2 3 1\n# end\n", true},
        {&faces, "usemtl plain\nv 0 0 0\nv 1 0 0\nv 0 0 1\nf 1 2 3\nf 1 3 2\nusemtl a\nf 2 3 1\n# end\n", false},
        {&faces, "usemtl plain\nv 0 0 0\nv 1 0 0\nv 0 0 1\nf 1 2 3\nf 1 3 2\nf 2 1 3 2 3 1\n# end\n", false},
    };
    const objmap::run_failure changed = objmap::changed_input();
    for (const change& entry : changes) {
        const std::string& before = *entry.before;
        const std::string& after = entry.after;
        for (std::uint64_t part_size : {std::uint64_t{1} << 40, std::uint64_t{16}}) {
            if (part_size > before.size() && !entry.whole_too) continue;
            SCOPED_TRACE(testing::Message() << after << part_size << " bytes a part");
            objmap_test::memory_file file;
            file.bytes = before;
            file.after_rewind = after;
            objmap::mesh_preview preview;
            objmap::make_mesh_preview(objmap_test::memory_source(&file), before.size(), 40, -1, false,
                                      plan_of(3, part_size), &preview);
            EXPECT_EQ(preview.failure.status, changed.status);
            EXPECT_STREQ(preview.failure.file_name, changed.file_name);
            EXPECT_STREQ(preview.failure.description, changed.description);
        }
    }
}

TEST(PreviewInParts, AReadErrorIsReportedForMapObj) {
    objmap_test::memory_file file;
    file.bytes = mixed_mesh();
    file.read_error_at = static_cast<int>(file.bytes.size() / 2);
    objmap::mesh_preview preview;
    objmap::make_mesh_preview(objmap_test::memory_source(&file), file.bytes.size(), 100, -1, false, plan_of(4, 4096),
                              &preview);
    EXPECT_EQ(preview.failure.status, -2);
    EXPECT_STREQ(preview.failure.file_name, "map.obj");
    EXPECT_STREQ(objmap::describe_error(preview.failure.error), "Input/output error");
}

// What a PNG filter predicts of a byte of row i, given the row above (nullptr for the first).
int predict_byte(int filter, const std::uint8_t* row, const std::uint8_t* above, int i) {
    const int left = i >= 3 ? row[i - 3] : 0;
    const int up = above != nullptr ? above[i] : 0;
    const int up_left = above != nullptr && i >= 3 ? above[i - 3] : 0;
    if (filter == 1) return left;
    if (filter == 2) return up;
    if (filter == 3) return (left + up) / 2;
    if (filter == 4) {
        const int guess = left + up - up_left;
        const int a = std::abs(guess - left), b = std::abs(guess - up), c = std::abs(guess - up_left);
        return a <= b && a <= c ? left : b <= c ? up : up_left;
    }
    return 0;
}

// Undoes a row's PNG filter in place, given the row above (nullptr for the first).
void unfilter_row(int filter, std::uint8_t* row, const std::uint8_t* above, int size) {
    for (int i = 0; i < size; ++i) row[i] = static_cast<std::uint8_t>(row[i] + predict_byte(filter, row, above, i));
}

// The filtered rows zlib reads back from a PNG of ours, with every chunk's
// check tested; *idat_size is the compressed size.
std::vector<std::uint8_t> inflate_png_rows(const std::string& png, int width, int height, std::size_t* idat_size) {
    EXPECT_EQ(png.compare(0, 8, "\x89PNG\r\n\x1a\n"), 0);
    std::string idat;
    for (std::size_t at = 8; at < png.size();) {
        const auto byte = [&png](std::size_t i) { return static_cast<std::uint32_t>(static_cast<unsigned char>(png[i])); };
        const std::uint32_t length = byte(at) << 24 | byte(at + 1) << 16 | byte(at + 2) << 8 | byte(at + 3);
        const std::string type = png.substr(at + 4, 4);
        const std::uint32_t check =
            byte(at + 8 + length) << 24 | byte(at + 9 + length) << 16 | byte(at + 10 + length) << 8 | byte(at + 11 + length);
        EXPECT_EQ(check, crc32(0, reinterpret_cast<const Bytef*>(png.data() + at + 4), length + 4)) << type;
        if (type == "IDAT") idat += png.substr(at + 8, length);
        at += 12 + length;
    }
    std::vector<std::uint8_t> rows((3 * width + 1) * height);
    uLongf size = static_cast<uLongf>(rows.size());
    EXPECT_EQ(uncompress(rows.data(), &size, reinterpret_cast<const Bytef*>(idat.data()), static_cast<uLong>(idat.size())),
              Z_OK);
    EXPECT_EQ(size, rows.size());
    *idat_size = idat.size();
    return rows;
}

// The pixels zlib reads back from a PNG of ours, with every chunk's check
// tested and the filter of each row noted.
std::vector<std::uint8_t> decode_png(const std::string& png, int width, int height, std::set<int>* filters) {
    std::size_t idat_size = 0;
    std::vector<std::uint8_t> rows = inflate_png_rows(png, width, height, &idat_size);
    std::vector<std::uint8_t> decoded;
    for (int y = 0; y < height; ++y) {
        std::uint8_t* row = rows.data() + (3 * width + 1) * y;
        EXPECT_LE(row[0], 4);
        filters->insert(row[0]);
        unfilter_row(row[0], row + 1, y > 0 ? decoded.data() + 3 * width * (y - 1) : nullptr, 3 * width);
        decoded.insert(decoded.end(), row + 1, row + 1 + 3 * width);
    }
    return decoded;
}

TEST(PngEncoder, ZlibReadsBackEveryRowWhateverFilterItTookOnAnyNumberOfWorkers) {
    // A small picture in one block, and a large one in several.
    for (const int width : {37, 700}) {
        const int height = width == 37 ? 23 : 300;
        SCOPED_TRACE(width);
        std::vector<std::uint8_t> pixels(3 * width * height);
        std::uint32_t state = 12345;
        for (std::size_t i = 0; i < pixels.size(); ++i) {
            state = state * 1103515245u + 12345u;
            const std::size_t y = i / (3 * width), x = i % (3 * width);
            // Noise, flat runs, ramps across and down: each suits another filter.
            if (y % 4 == 0) pixels[i] = static_cast<std::uint8_t>(state >> 24);
            else if (y % 4 == 1) pixels[i] = static_cast<std::uint8_t>(x / 30 * 40);
            else if (y % 4 == 2) pixels[i] = static_cast<std::uint8_t>(x * 3 + y);
            else pixels[i] = static_cast<std::uint8_t>(y * 11 + (state >> 30));
        }
        std::string png;
        ASSERT_TRUE(objmap::encode_png(width, height, pixels.data(), 1, &png));
        std::set<int> filters;
        EXPECT_TRUE(decode_png(png, width, height, &filters) == pixels);
        EXPECT_GE(filters.size(), 3u);
        for (int threads : {2, 5}) {
            std::string on_more;
            ASSERT_TRUE(objmap::encode_png(width, height, pixels.data(), threads, &on_more));
            EXPECT_TRUE(on_more == png) << threads << " workers";
        }
    }
}

// Each row takes the filter whose filtered bytes, as numbers with a sign,
// sum the least without their signs (the first of equal ones): rows one
// pixel wide (no byte with a left neighbour), two, and wider, of noise and
// of smooth ramps.
TEST(PngEncoder, EachRowTakesTheFilterWhoseBytesSumTheLeast) {
    for (const int width : {1, 2, 5, 301}) {
        SCOPED_TRACE(width);
        const int height = 40;
        std::vector<std::uint8_t> pixels(3 * width * height);
        std::uint32_t state = 99;
        for (std::size_t i = 0; i < pixels.size(); ++i) {
            state = state * 1103515245u + 12345u;
            const std::size_t y = i / (3 * width), x = i % (3 * width);
            pixels[i] = static_cast<std::uint8_t>(y % 3 == 0 ? state >> 24 : y % 3 == 1 ? x * 7 + y : (x + y) * 13 + (state >> 31));
        }
        std::string png;
        ASSERT_TRUE(objmap::encode_png(width, height, pixels.data(), 1, &png));
        std::size_t idat_size = 0;
        const std::vector<std::uint8_t> rows = inflate_png_rows(png, width, height, &idat_size);
        for (int y = 0; y < height; ++y) {
            const std::uint8_t* row = pixels.data() + 3 * width * y;
            const std::uint8_t* above = y > 0 ? row - 3 * width : nullptr;
            long cost[5] = {};
            for (int filter = 0; filter < 5; ++filter) {
                for (int i = 0; i < 3 * width; ++i) {
                    const int byte = static_cast<std::uint8_t>(row[i] - predict_byte(filter, row, above, i));
                    cost[filter] += byte < 128 ? byte : 256 - byte;
                }
            }
            int best = 0;
            for (int filter = 1; filter < 5; ++filter) best = cost[filter] < cost[best] ? filter : best;
            EXPECT_EQ(rows[(3 * width + 1) * y], best) << "row " << y;
        }
    }
}

TEST(PngEncoder, AShadedTerrainOrAnEmptyPictureIsAtMostAFifteenthLargerThanZlibsBestOverTheSameRows) {
    // Hills and valleys with a roughness of their own, in four codes by height,
    // side vertices wide and depth deep.
    const auto terrain = [](int side, int depth) {
        std::ostringstream mesh;
        unsigned state = 7;
        for (int z = 0; z < depth; ++z) {
            for (int x = 0; x < side; ++x) {
                state = state * 1103515245u + 12345u;
                const double height = 6 * std::sin(x * 0.07) * std::cos(z * 0.05) + 3 * std::sin((x + 2 * z) * 0.21) +
                                      0.4 * static_cast<double>((state >> 16) & 0xff) / 255;
                mesh << "v " << x << " " << height << " " << z << "\n";
            }
        }
        const char* const materials[] = {"ocean", "plain", "forest", "snow"};
        for (int z = 0; z + 1 < depth; ++z) {
            for (int x = 0; x + 1 < side; ++x) {
                const int corner = z * side + x + 1;
                mesh << "usemtl " << materials[(x / 40 + z / 40) % 4] << "\n";
                mesh << "f " << corner << " " << corner + side << " " << corner + 1 << "\n";
                mesh << "f " << corner + 1 << " " << corner + side << " " << corner + side + 1 << "\n";
            }
        }
        return mesh.str();
    };
    const std::string mesh = terrain(160, 160);
    // At three sizes: the window of a block's search is longer for longer
    // rows, and pictures larger than the default size's, whose relief is
    // finer than the mesh, search briefly first and then at the best level.
    const objmap::mesh_preview preview = preview_of(mesh, -1, 600);
    ASSERT_EQ(preview.failure.status, 0);
    const objmap::mesh_preview larger = preview_of(mesh, -1, 1500);
    ASSERT_EQ(larger.failure.status, 0);
    const objmap::mesh_preview wide = preview_of(mesh, -1, 2048);
    ASSERT_EQ(wide.failure.status, 0);
    // A strip of it 4,800 pixels wide, whose best-level chain is longer,
    // following its rows.
    const objmap::mesh_preview strip = preview_of(terrain(160, 9), -1, 4800);
    ASSERT_EQ(strip.failure.status, 0);
    ASSERT_GT(static_cast<std::size_t>(strip.view.width) * static_cast<std::size_t>(strip.view.height),
              std::size_t{1024} * 1024);
    // And the picture of a mesh with nothing to draw, whose blocks would
    // each hold little more than their own start and end.
    const std::vector<std::uint8_t> empty(3 * 1024 * 1024, 0);
    struct picture {
        int width, height;
        const std::uint8_t* pixels;
    };
    for (const picture& each : {picture{preview.view.width, preview.view.height, preview.pixels.data()},
                                picture{larger.view.width, larger.view.height, larger.pixels.data()},
                                picture{wide.view.width, wide.view.height, wide.pixels.data()},
                                picture{strip.view.width, strip.view.height, strip.pixels.data()},
                                picture{1024, 1024, empty.data()}}) {
        SCOPED_TRACE(each.width);
        std::string png;
        ASSERT_TRUE(objmap::encode_png(each.width, each.height, each.pixels, 4, &png));
        std::size_t idat_size = 0;
        const std::vector<std::uint8_t> rows = inflate_png_rows(png, each.width, each.height, &idat_size);
        std::vector<Bytef> best(compressBound(static_cast<uLong>(rows.size())));
        uLongf best_size = static_cast<uLongf>(best.size());
        ASSERT_EQ(compress2(best.data(), &best_size, rows.data(), static_cast<uLong>(rows.size()), 9), Z_OK);
        const double file_at_best = static_cast<double>(png.size() - idat_size + best_size);
        EXPECT_LE(static_cast<double>(png.size()), 1.15 * file_at_best) << static_cast<double>(png.size()) / file_at_best;
    }
}

TEST(PreviewOptions, ReadsEachOptionAndRefusesABadOneWithItsReason) {
    struct option_case {
        std::vector<const char*> arguments;
        bool good;
        int long_side;
        int up;
        const char* error;
    };
    const option_case cases[] = {
        {{}, true, 1024, -1, ""},
        {{"--size", "300", "--up", "z"}, true, 300, 2, ""},
        {{"--size=8192", "--up=x"}, true, 8192, 0, ""},
        {{"--flat"}, true, 1024, -1, ""},
        {{"--size", "0"}, false, 0, 0, "--size takes a whole number of pixels from 1 to 8192, not \"0\""},
        {{"--size", "8193"}, false, 0, 0, "--size takes a whole number of pixels from 1 to 8192, not \"8193\""},
        {{"--size", "12px"}, false, 0, 0, "--size takes a whole number of pixels from 1 to 8192, not \"12px\""},
        {{"--size"}, false, 0, 0, "--size needs a value"},
        {{"--up", "w"}, false, 0, 0, "--up takes x, y or z, not \"w\""},
        {{"--up="}, false, 0, 0, "--up takes x, y or z, not \"\""},
        {{"-s"}, false, 0, 0, "unknown option \"-s\""},
        {{"map.obj"}, false, 0, 0, "unknown option \"map.obj\""},
    };
    for (const option_case& entry : cases) {
        SCOPED_TRACE(entry.arguments.empty() ? "none" : entry.arguments[0]);
        objmap::preview_options options;
        std::string error;
        const bool good = objmap::read_preview_options(static_cast<int>(entry.arguments.size()),
                                                        entry.arguments.data(), &options, &error);
        EXPECT_EQ(good, entry.good);
        EXPECT_EQ(error, entry.error);
        if (!good) continue;
        EXPECT_EQ(options.long_side, entry.long_side);
        EXPECT_EQ(options.up, entry.up);
    }
}

}  // namespace
