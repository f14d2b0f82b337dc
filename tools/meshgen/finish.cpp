// Fitting, rounding and checking generated meshes (see finish.h).
#include "finish.h"

#include <algorithm>
#include <array>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <numeric>
#include <set>

// Writes "meshgen: ", the formatted message and a newline to stderr, then exits with status 1.
// Every check in this file reports through it, so a failed check never returns to its caller.
[[noreturn]] static void fail(const char *format, ...)
{
    va_list args;
    va_start(args, format);
    fprintf(stderr, "meshgen: ");
    vfprintf(stderr, format, args);
    fprintf(stderr, "\n");
    va_end(args);
    exit(1);
}

// Index 0 selects x, 1 selects y and any other value selects z. This reference overload lets
// fit_extents write a coordinate in place.
static double &axis(dvec &v, int a) { return a == 0 ? v.x : a == 1 ? v.y : v.z; }
static double axis(const dvec &v, int a) { return a == 0 ? v.x : a == 1 ? v.y : v.z; }

// Handles one axis at a time. It finds the model's actual minimum and maximum, checks both against
// the wanted extents, then maps every coordinate linearly onto them. With no positions, lo stays
// at 1e300 and the check fails.
void fit_extents(model &m, dvec low, dvec high, double tolerance)
{
    for (int a = 0; a < 3; a++) {
        double lo = 1e300, hi = -1e300;
        for (const dvec &p : m.positions)
            lo = std::min(lo, axis(p, a)), hi = std::max(hi, axis(p, a));
        double want_lo = axis(low, a), want_hi = axis(high, a), span = want_hi - want_lo;
        // The tolerance is relative to the wanted span. With tolerance 1e-4 and a span of 10, each
        // end may be off by up to 0.001.
        if (std::fabs(lo - want_lo) > tolerance * span || std::fabs(hi - want_hi) > tolerance * span)
            fail("axis %d spans %.6g .. %.6g, wanted %.6g .. %.6g", a, lo, hi, want_lo, want_hi);
        for (dvec &p : m.positions) {
            double &c = axis(p, a);
            // Points at the old extremes are set straight to the wanted values, so the new extents
            // come out exact. Routing them through the scaling below could leave them an ulp off.
            // This also keeps a flat axis (hi == lo) away from the division.
            if (c == lo)
                c = want_lo;
            else if (c == hi)
                c = want_hi;
            else
                c = want_lo + (c - lo) * (span / (hi - lo));
        }
    }
}

// Scans linearly for the smallest distance. Because the comparison is strict, a tie keeps the
// lowest index. An empty part returns its first_vertex without reading any position.
uint32_t nearest_vertex(const model &m, dvec p, int index)
{
    uint32_t first = 0, count = uint32_t(m.positions.size());
    if (index >= 0)
        first = m.parts[size_t(index)].first_vertex, count = m.parts[size_t(index)].vertex_count;
    uint32_t best = first;
    for (uint32_t v = first; v < first + count; v++)
        if (length(m.positions[v] - p) < length(m.positions[best] - p))
            best = v;
    return best;
}

// Rebuilds the model with the part that owns v first and the other parts after it in their old
// order. Each part's triangles stay with it, and new_index turns old vertex numbers into new ones.
// The owner search assumes v lies in some part's vertex range.
void make_first(model &m, uint32_t v, dvec at, double tolerance)
{
    if (length(m.positions[v] - at) > tolerance)
        fail("first vertex (%.6g, %.6g, %.6g) would move %.6g (more than %.6g)", m.positions[v].x, m.positions[v].y,
             m.positions[v].z, length(m.positions[v] - at), tolerance);
    size_t owner = 0;
    while (!(v >= m.parts[owner].first_vertex && v < m.parts[owner].first_vertex + m.parts[owner].vertex_count))
        owner++;
    // New order: the owner part first with v at its front, then the others.
    std::vector<size_t> order = {owner};
    for (size_t i = 0; i < m.parts.size(); i++)
        if (i != owner)
            order.push_back(i);
    std::vector<uint32_t> new_index(m.positions.size());
    model out;
    for (size_t i : order) {
        const part &p = m.parts[i];
        part q = p;
        q.first_vertex = uint32_t(out.positions.size());
        q.first_triangle = uint32_t(out.triangles.size());
        std::vector<uint32_t> vertices(p.vertex_count);
        std::iota(vertices.begin(), vertices.end(), p.first_vertex);
        if (i == owner)
            std::rotate(vertices.begin(), vertices.begin() + (v - p.first_vertex),
                        vertices.begin() + (v - p.first_vertex) + 1);
        for (uint32_t old : vertices) {
            new_index[old] = uint32_t(out.positions.size());
            out.positions.push_back(m.positions[old]);
        }
        for (uint32_t t = p.first_triangle; t < p.first_triangle + p.triangle_count; t++)
            out.triangles.push_back(m.triangles[t]);
        out.parts.push_back(q);
    }
    // Remapping happens only after every part is laid out, so every entry of new_index has been
    // filled by then.
    for (triangle &t : out.triangles)
        t = {new_index[t.a], new_index[t.b], new_index[t.c]};
    // Slot 0 is v, because its part came first and v leads that part.
    out.positions[0] = at;
    m = out;
}

// "%.6g" yields the six-significant-digit decimal nearest v, and strtof yields the float nearest
// that decimal. For example, 82.828 becomes "82.828" and then the float closest to 82.828.
float round_significant(double v)
{
    char text[32];
    snprintf(text, sizeof text, "%.6g", v);
    float f = strtof(text, nullptr);
    // Any zero result, including one parsed from "-0", comes back as +0.0f.
    return f == 0 ? 0.0f : f;  // no negative zero
}

// Same idea with six decimal places. A tiny negative such as -4e-7 prints as "-0.000000" and
// becomes +0.0f.
float round_decimals(double v)
{
    char text[48];
    snprintf(text, sizeof text, "%.6f", v);
    float f = strtof(text, nullptr);
    return f == 0 ? 0.0f : f;
}

namespace {

struct float3 {
    float x, y, z;
};

float3 position(const finished_mesh &f, uint32_t v)
{
    // Positions are packed x, y, z per vertex, so vertex v starts at 3*v.
    return {f.positions[3 * v], f.positions[3 * v + 1], f.positions[3 * v + 2]};
}

// The face normal exactly as the program computes it in single precision.
float3 face_normal(float3 a, float3 b, float3 c)
{
    // The cross product of the two edges leaving a is not normalised. Its length is twice the
    // triangle's area, and its direction follows the winding by the right-hand rule.
    float3 e1 = {b.x - a.x, b.y - a.y, b.z - a.z}, e2 = {c.x - a.x, c.y - a.y, c.z - a.z};
    return {e1.y * e2.z - e1.z * e2.y, e1.z * e2.x - e1.x * e2.z, e1.x * e2.y - e1.y * e2.x};
}

dvec to_d(float3 p) { return {p.x, p.y, p.z}; }

// Fails on any index past the vertex count, on a triangle naming a vertex twice, or on the same
// three vertices appearing twice in any order or winding. It also fails on degenerate faces and on
// vertices that no triangle uses.
void check_triangles(const finished_mesh &f)
{
    size_t n = f.positions.size() / 3;
    std::vector<bool> used(n, false);
    std::set<std::array<uint16_t, 3>> seen;
    for (size_t t = 0; t < f.indices.size() / 3; t++) {
        std::array<uint16_t, 3> k = {f.indices[3 * t], f.indices[3 * t + 1], f.indices[3 * t + 2]};
        for (uint16_t i : k) {
            if (i >= n)
                fail("%s: triangle %zu names vertex %u of %zu", f.name.c_str(), t, i, n);
            used[i] = true;
        }
        if (k[0] == k[1] || k[1] == k[2] || k[0] == k[2])
            fail("%s: triangle %zu names a vertex twice", f.name.c_str(), t);
        std::array<uint16_t, 3> s = k;
        std::sort(s.begin(), s.end());
        if (!seen.insert(s).second)
            fail("%s: triangle %zu occurs twice", f.name.c_str(), t);
        float3 a = position(f, k[0]), b = position(f, k[1]), c = position(f, k[2]);
        float3 nf = face_normal(a, b, c);
        // The length is computed in float with the same grouping as check_normals, so a face that
        // passes here also gets a finite reciprocal there.
        float len = std::sqrt((nf.x * nf.x + nf.y * nf.y) + nf.z * nf.z);
        dvec da = to_d(a), db = to_d(b), dc = to_d(c);
        double longest = std::max({length(db - da), length(dc - db), length(da - dc)});
        double area2 = length(cross(db - da, dc - da));
        // The float test rejects a zero or NaN length, or a length whose reciprocal overflows. The
        // double test rejects slivers: with a longest edge of 10, twice the area must reach 0.001.
        if (!(len > 0) || !std::isfinite(1.0f / len) || area2 < 1e-5 * longest * longest)
            fail("%s: triangle %zu (%u %u %u) is degenerate", f.name.c_str(), t, k[0], k[1], k[2]);
    }
    for (size_t v = 0; v < n; v++)
        if (!used[v])
            fail("%s: vertex %zu is unused", f.name.c_str(), v);
}

// Parts are the sets of triangles joined by shared edges; each declared part
// must be exactly one of them, closed parts wound outward.
void check_parts(const finished_mesh &f)
{
    // Counts each directed edge a→b over all triangles, for the winding checks below.
    std::map<std::pair<uint16_t, uint16_t>, int> directed;
    for (size_t t = 0; t < f.indices.size() / 3; t++)
        for (int e = 0; e < 3; e++)
            directed[{f.indices[3 * t + size_t(e)], f.indices[3 * t + size_t((e + 1) % 3)]}]++;
    std::vector<size_t> group(f.indices.size() / 3);
    std::iota(group.begin(), group.end(), 0);
    // A union-find root with path compression. Calling itself through std::function lets the
    // lambda recurse.
    std::function<size_t(size_t)> root = [&](size_t t) { return group[t] == t ? t : group[t] = root(group[t]); };
    std::map<std::pair<uint16_t, uint16_t>, size_t> edge_owner;
    for (size_t t = 0; t < f.indices.size() / 3; t++)
        for (int e = 0; e < 3; e++) {
            uint16_t a = f.indices[3 * t + size_t(e)], b = f.indices[3 * t + size_t((e + 1) % 3)];
            auto key = std::minmax(a, b);
            // The first triangle to use an undirected edge claims it. Any later triangle sharing
            // that edge joins the claimant's group.
            auto [it, fresh] = edge_owner.insert({key, t});
            if (!fresh)
                group[root(t)] = root(it->second);
        }
    size_t components = 0;
    for (size_t t = 0; t < group.size(); t++)
        components += root(t) == t;
    if (components != f.parts.size())
        fail("%s: %zu sets of joined triangles, %zu parts declared", f.name.c_str(), components, f.parts.size());
    for (const part &p : f.parts) {
        size_t r = root(p.first_triangle);
        double volume = 0;
        // Every triangle must share its first triangle's group, and every corner must lie in the
        // part's vertex range. Checking the edge start a for e = 0, 1, 2 covers all three corners.
        for (uint32_t t = p.first_triangle; t < p.first_triangle + p.triangle_count; t++) {
            if (root(t) != r)
                fail("%s: a part falls apart", f.name.c_str());
            for (int e = 0; e < 3; e++) {
                uint16_t a = f.indices[3 * t + uint32_t(e)], b = f.indices[3 * t + uint32_t((e + 1) % 3)];
                if (a < p.first_vertex || a >= p.first_vertex + p.vertex_count)
                    fail("%s: a part uses another part's vertex", f.name.c_str());
                // count avoids inserting a reverse key that no triangle has. The forward key
                // always exists, because it came from a triangle.
                int forward = directed[{a, b}], backward = directed.count({b, a}) ? directed[{b, a}] : 0;
                // Every directed edge must occur exactly once, so the winding is consistent. In a
                // closed part its reverse must also occur exactly once, so each edge joins exactly
                // two oppositely wound faces.
                if (forward != 1 || (p.closed && backward != 1))
                    fail("%s: part at vertex %u is not %s (edge %u-%u used %d, back %d)", f.name.c_str(), p.first_vertex,
                         p.closed ? "a closed surface" : "wound consistently", a, b, forward, backward);
            }
            dvec a = to_d(position(f, f.indices[3 * t])), b = to_d(position(f, f.indices[3 * t + 1])),
                 c = to_d(position(f, f.indices[3 * t + 2]));
            // Sums signed tetrahedra against the origin to get the enclosed volume. An outward
            // winding makes that volume positive.
            volume += dot(a, cross(b, c)) / 6;
        }
        if (p.closed && !(volume > 0))
            fail("%s: closed part at vertex %u is wound inward", f.name.c_str(), p.first_vertex);
    }
}

// The normals the program will generate, which must all be unit vectors.
void check_normals(const finished_mesh &f)
{
    size_t n = f.positions.size() / 3;
    std::vector<float3> sum(n, {0, 0, 0});
    for (size_t t = 0; t < f.indices.size() / 3; t++) {
        const uint16_t *k = &f.indices[3 * t];
        float3 nf = face_normal(position(f, k[0]), position(f, k[1]), position(f, k[2]));
        float s = 1.0f / std::sqrt((nf.x * nf.x + nf.y * nf.y) + nf.z * nf.z);
        for (int c = 0; c < 3; c++) {
            float3 &v = sum[k[c]];
            v = {v.x + nf.x * s, v.y + nf.y * s, v.z + nf.z * s};
        }
    }
    for (size_t v = 0; v < n; v++) {
        float3 s = sum[v];
        float len = std::sqrt((s.x * s.x + s.y * s.y) + s.z * s.z);
        if (!(len > 1e-3f) || !std::isfinite(len))
            fail("%s: vertex %zu gets no normal (faces cancel)", f.name.c_str(), v);
    }
}

}  // namespace

// Checks the vertex and triangle counts, rounds every coordinate by the chosen mode and narrows
// the indices to 16 bits. It then compares the extents and the first vertex with the target and
// runs the three checks.
finished_mesh finish_mesh(const std::string &name, const model &m, const mesh_target &target, rounding r)
{
    finished_mesh f{name, {}, {}, m.parts};
    if (m.positions.size() != target.vertex_count || m.triangles.size() != target.triangle_count)
        fail("%s: %zu vertices and %zu triangles, wanted %u and %u", name.c_str(), m.positions.size(),
             m.triangles.size(), target.vertex_count, target.triangle_count);
    for (const dvec &p : m.positions)
        for (double c : {p.x, p.y, p.z})
            f.positions.push_back(r == rounding::significant ? round_significant(c) : round_decimals(c));
    for (const triangle &t : m.triangles)
        for (uint32_t i : {t.a, t.b, t.c})
            f.indices.push_back(uint16_t(i));
    for (int a = 0; a < 3; a++) {
        float lo = f.positions[size_t(a)], hi = lo;
        for (size_t v = 0; v < f.positions.size() / 3; v++)
            lo = std::min(lo, f.positions[3 * v + size_t(a)]), hi = std::max(hi, f.positions[3 * v + size_t(a)]);
        // Both modes are compared against the six-significant-digit rounding of the target, so the
        // extents must round to the same floats in either mode.
        if (lo != round_significant(axis(target.low, a)) || hi != round_significant(axis(target.high, a)))
            fail("%s: axis %d spans %.9g .. %.9g, wanted %.9g .. %.9g", name.c_str(), a, lo, hi,
                 axis(target.low, a), axis(target.high, a));
        if (f.positions[size_t(a)] != round_significant(axis(target.first, a)))
            fail("%s: first vertex is off on axis %d", name.c_str(), a);
    }
    // check_triangles runs first, so the later checks can rely on valid indices and non-degenerate
    // faces.
    check_triangles(f);
    check_parts(f);
    check_normals(f);
    return f;
}
