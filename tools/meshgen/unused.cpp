// The mesh the scene never draws (it only gets normals): a tree of 191
// bevelled blocks, a trunk of stacked blocks with a few roots under a round
// canopy of blocks.
//
// Depends on: build.h, finish.h.
// Threads: single-threaded tool.
#include "build.h"
#include "meshgen.h"

#include <algorithm>
#include <cstdio>

finished_mesh make_unused()
{
    const dvec low = {-81.5885, -31.6206, -59.9813}, high = {67.6053, 110.898, 66.6457};
    const dvec first = {13.29, 0.619555, -15.0122};
    const double bevel = 1.0;
    model m;
    // The trunk: two by two columns of blocks whose third layer ends at the
    // first vertex (a top corner's vertex lies a bevel in from the corner).
    const double gap = 0.3, x1 = first.x + bevel + gap, z0 = first.z - bevel - gap, cell = 13;
    const double layer = (first.y + gap - low.y) / 3;
    const double trunk_x0 = x1 - 2 * cell, trunk_z0 = z0;
    for (int level = 2; level >= 0; level--)
        for (int i = 1; i >= 0; i--)
            for (int k = 0; k < 2; k++) {
                double y0 = low.y + level * layer;
                add_bevelled_box(m, {trunk_x0 + i * cell + gap, y0, trunk_z0 + k * cell + gap},
                                 {trunk_x0 + (i + 1) * cell - gap, y0 + layer - gap, trunk_z0 + (k + 1) * cell - gap},
                                 bevel);
            }
    // Roots: one block reaching out from each side of the trunk's foot.
    dvec foot = {trunk_x0 + cell, low.y, trunk_z0 + cell};
    for (auto [dx, dz] : {std::pair{-1, 0}, {1, 0}, {0, -1}, {0, 1}}) {
        dvec c = foot + dvec{dx * (cell + 6), 0, dz * (cell + 6)};
        add_bevelled_box(m, {c.x - 6, low.y, c.z - 6}, {c.x + 6, low.y + 7, c.z + 6}, bevel);
    }
    // The canopy: blocks on a grid inside an ellipsoid, outermost first.
    dvec centre = {(low.x + high.x) / 2, 62, (low.z + high.z) / 2};
    dvec radii = {(high.x - low.x) / 2, high.y - 62, (high.z - low.z) / 2};
    struct cell_at {
        double d;
        dvec c;
    };
    std::vector<cell_at> cells;
    const double step = 14.5;
    for (int i = -6; i <= 6; i++)
        for (int j = -4; j <= 4; j++)
            for (int k = -6; k <= 6; k++) {
                dvec c = centre + dvec{i * step, j * step, k * step};
                dvec n = {(c.x - centre.x) / (radii.x - step / 2), (c.y - centre.y) / (radii.y - step / 2),
                          (c.z - centre.z) / (radii.z - step / 2)};
                double d = length(n);
                if (d <= 1 && c.y > first.y + 2 * layer)
                    cells.push_back({d, c});
            }
    std::stable_sort(cells.begin(), cells.end(), [](const cell_at &a, const cell_at &b) { return a.d > b.d; });
    size_t wanted = 191 - m.parts.size();
    if (cells.size() < wanted) {
        fprintf(stderr, "meshgen: the canopy holds only %zu blocks\n", cells.size());
        exit(1);
    }
    size_t first_leaf = m.parts.size();
    for (size_t i = 0; i < wanted; i++) {
        dvec c = cells[i].c;
        add_bevelled_box(m, c - dvec{6.5, 6.5, 6.5}, c + dvec{6.5, 6.5, 6.5}, bevel);
    }
    // Stretch the canopy to the tree's extents; the trunk stands as built.
    uint32_t leaves = m.parts[first_leaf].first_vertex;
    dvec lo = m.positions[leaves], hi = lo;
    for (uint32_t v = leaves; v < m.positions.size(); v++) {
        dvec p = m.positions[v];
        lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
        hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
    }
    for (uint32_t v = leaves; v < m.positions.size(); v++) {
        dvec &p = m.positions[v];
        p = {low.x + (p.x - lo.x) * (high.x - low.x) / (hi.x - lo.x), lo.y + (p.y - lo.y) * (high.y - lo.y) / (hi.y - lo.y),
             low.z + (p.z - lo.z) * (high.z - low.z) / (hi.z - lo.z)};
    }
    mesh_target target = {4584, 8404, low, high, first};
    fit_extents(m, low, high, 1e-6);
    make_first(m, nearest_vertex(m, first), first, 1e-6);
    return finish_mesh("unused", m, target, rounding::significant);
}
