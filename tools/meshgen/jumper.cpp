// The jumper, a round rabbit in world units facing -z: a pink body with two
// tall ears (one standing a little taller) and two small arms in front, and
// its white parts: a round tail behind, two flat oval eyes and two feet.
//
// Depends on: build.h, finish.h.
// Threads: single-threaded tool.
#include "build.h"
#include "meshgen.h"

namespace {

const dvec x_axis = {1, 0, 0}, y_axis = {0, 1, 0}, z_axis = {0, 0, 1};

// A blob with its poles on the vertical.
void add_blob(model &m, dvec centre, dvec radii, int rings, int segments)
{
    add_ellipsoid(m, centre, z_axis, x_axis, y_axis, {radii.z, radii.x, radii.y}, rings, segments);
}

// An ear from `root` to `tip`, flat front to back.
void add_ear(model &m, dvec root, dvec tip, double half_width, double half_depth)
{
    dvec w = normalised(tip - root);
    dvec v = normalised(cross(w, z_axis));  // across the ear
    dvec u = cross(v, w);                   // front to back
    add_ellipsoid(m, (root + tip) * 0.5, u, v, w, {half_depth, half_width, length(tip - root) / 2}, 10, 12);
}

}  // namespace

finished_mesh make_jumper_pink()
{
    model m;
    add_blob(m, {-0.376, 0.22, -0.325}, {0.085, 0.075, 0.08}, 3, 8);  // left arm
    add_blob(m, {0.406, 0.22, -0.325}, {0.085, 0.075, 0.08}, 3, 8);  // right arm
    add_blob(m, {0.015, 0.48125, -0.078}, {0.5, 0.43875, 0.413}, 6, 16);
    add_ear(m, {-0.17, 0.74, 0.0}, {-0.53, 1.97, 0.06}, 0.135, 0.07);
    add_ear(m, {0.2, 0.74, 0.0}, {0.57, 2.16025, 0.08}, 0.135, 0.07);
    const dvec first = {-0.42515, 0.167616, -0.289987};
    mesh_target target = {394, 768, {-0.578262, 0.0425, -0.49125}, {0.608263, 2.16025, 0.335215}, first};
    fit_extents(m, target.low, target.high, 0.05);
    make_first(m, nearest_vertex(m, first), first, 0.03);
    return finish_mesh("jumper_pink", m, target, rounding::significant);
}

finished_mesh make_jumper_white()
{
    model m;
    add_blob(m, {-0.076, 0.115, -0.422}, {0.072, 0.062, 0.08}, 3, 8);  // left foot
    add_blob(m, {0.076, 0.115, -0.422}, {0.072, 0.062, 0.08}, 3, 8);   // right foot
    add_blob(m, {0, 0.265, 0.475}, {0.2, 0.2, 0.2}, 6, 16);          // tail
    add_blob(m, {-0.27, 0.4055, -0.43}, {0.095, 0.045, 0.055}, 4, 10);  // left eye
    add_blob(m, {0.27, 0.4055, -0.43}, {0.095, 0.045, 0.055}, 4, 10);   // right eye
    const dvec first = {-0.008964, 0.116199, -0.480278};
    mesh_target target = {234, 448, {-0.365, 0.04888, -0.49}, {0.365, 0.465021, 0.678744}, first};
    fit_extents(m, target.low, target.high, 0.05);
    make_first(m, nearest_vertex(m, first), first, 0.03);
    return finish_mesh("jumper_white", m, target, rounding::significant);
}
