// The mesh generator's working record: a triangle mesh in double precision,
// grown part by part from simple solids, then fitted, rounded and checked
// before it is written out as compiled-in data.
//
// Owns: nothing global; every model is a value.
// Depends on: the C++ standard library only.
// Threads: single-threaded tool.
#pragma once

#include <cmath>
#include <cstdint>
#include <vector>

struct dvec {
    double x, y, z;
};

inline dvec operator+(dvec a, dvec b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline dvec operator-(dvec a, dvec b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline dvec operator*(dvec v, double s) { return {v.x * s, v.y * s, v.z * s}; }
inline double dot(dvec a, dvec b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline dvec cross(dvec a, dvec b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
inline double length(dvec v) { return std::sqrt(dot(v, v)); }
inline dvec normalised(dvec v) { return v * (1.0 / length(v)); }
inline dvec lerp(dvec a, dvec b, double t) { return a + (b - a) * t; }

struct triangle {
    uint32_t a, b, c;
};

// A part is a run of vertices and a run of triangles that use only them.
struct part {
    uint32_t first_vertex, vertex_count;
    uint32_t first_triangle, triangle_count;
    bool closed;  // a closed surface, wound counter-clockwise seen from outside
};

struct model {
    std::vector<dvec> positions;
    std::vector<triangle> triangles;
    std::vector<part> parts;
};

// Degrees to radians.
inline double radians(double degrees) { return degrees * (M_PI / 180.0); }
