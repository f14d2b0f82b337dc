// vec3: the one vector record (positions, normals, colours, camera vectors)
// and its single-precision operations.
//
// Owns: nothing; header only.
// Depends on: the C math library (sqrtf).
// Threads: any.
//
// The layout is an interface: arrays of vec3 go to OpenGL as three floats
// with a 12-byte stride. Every step is a float32 operation in the order
// written; normalising multiplies by one reciprocal.
#pragma once

#include <cmath>

struct vec3 {
    float x, y, z;

    vec3() = default;  // leaves the fields unset, like any plain record
    constexpr vec3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}
};

static_assert(sizeof(vec3) == 12, "vec3 arrays are handed to GL with a 12-byte stride");

constexpr vec3 operator+(vec3 a, vec3 b) { return vec3(a.x + b.x, a.y + b.y, a.z + b.z); }
constexpr vec3 operator-(vec3 a, vec3 b) { return vec3(a.x - b.x, a.y - b.y, a.z - b.z); }
constexpr vec3 operator*(vec3 v, float s) { return vec3(v.x * s, v.y * s, v.z * s); }

inline float vec3_length(vec3 v) { return sqrtf((v.x * v.x + v.y * v.y) + v.z * v.z); }

inline vec3 vec3_normalise(vec3 v)
{
    float r = 1.0f / vec3_length(v);
    return v * r;
}

constexpr vec3 vec3_cross(vec3 a, vec3 b)
{
    return vec3(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
}

constexpr vec3 vec3_lerp(vec3 a, vec3 b, float t) { return a + (b - a) * t; }
