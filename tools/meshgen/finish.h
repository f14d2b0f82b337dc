// The last steps of every generated mesh: fitting it exactly to its extents,
// choosing its first vertex, rounding every coordinate to the float nearest a
// six-digit decimal, and checking the result before it is written.
//
// Depends on: model.h.
// Threads: single-threaded tool.
#pragma once

#include "model.h"

#include <string>
#include <vector>

// What a finished mesh must be.
struct mesh_target {
    uint32_t vertex_count, triangle_count;
    dvec low, high;  // extents, exactly
    dvec first;      // the first vertex, exactly
};

// Maps each axis linearly so that the model's extents become exactly
// low .. high. Stops the tool if any axis would move by more than `tolerance`
// of its span: the fit only takes up what modelling in doubles left over.
void fit_extents(model &m, dvec low, dvec high, double tolerance);
// Makes vertex v the first vertex (its part moves to the front, v to the front
// of its part) and sets it to `at`, which must lie within `tolerance` of it.
void make_first(model &m, uint32_t v, dvec at, double tolerance);
// The vertex nearest to p among those of part `index` (all parts if -1).
uint32_t nearest_vertex(const model &m, dvec p, int index = -1);
// The float nearest to the decimal of six significant digits nearest to v.
float round_significant(double v);
// The float nearest to v rounded to six decimal places.
float round_decimals(double v);

// A finished mesh: float positions and 16-bit indices, plus what is known of
// its parts for the checks.
struct finished_mesh {
    std::string name;  // record name without the "mesh_" prefix
    std::vector<float> positions;  // x, y, z per vertex
    std::vector<uint16_t> indices;
    std::vector<part> parts;
};

// Rounds (six significant digits, or six decimals for meshes given by rule),
// checks and returns the mesh. Any failed check stops the tool with a message.
enum class rounding { significant, decimals };
finished_mesh finish_mesh(const std::string &name, const model &m, const mesh_target &target, rounding r);
