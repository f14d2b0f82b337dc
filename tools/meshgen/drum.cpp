// The drum: a fifteen-sided shell with a band of plates, a hoop and a recessed
// head, held by four L-shaped brackets that hook over the hoop.
//
// Depends on: build.h, finish.h.
// Threads: single-threaded tool.
#include "build.h"
#include "meshgen.h"

namespace {

const double axis_x = -0.01, axis_z = -0.01;

// One bracket on the side at `angle` (degrees, as the rings count them),
// `outside` from the axis: a post with an arm reaching in over the hoop and a
// short lip at its end.
void add_bracket(model &m, double angle, double outside)
{
    const double inside = outside - 0.04, half_width = 0.065;
    const double profile[8][2] = {{inside, 0},   {outside, 0},  {outside, 0.99}, {0.81, 0.99},
                                  {0.81, 0.955}, {0.835, 0.955}, {0.835, 0.97},  {inside, 0.97}};
    double a = radians(angle);
    dvec out{-std::sin(a), 0, -std::cos(a)}, side{-std::cos(a), 0, std::sin(a)};
    points near, far;
    for (const auto &q : profile) {
        dvec p = dvec{axis_x, q[1], axis_z} + out * q[0];
        near.push_back(p - side * half_width);
        far.push_back(p + side * half_width);
    }
    add_prism(m, near, far);
}

}  // namespace

finished_mesh make_drum()
{
    model m;
    // The body from the base up: wall, band, wall, hoop, inner wall, head.
    add_lathe(m,
              {{0.87, 0},
               {0.87, 0.75},
               {0.89, 0.75},
               {0.89, 0.79},
               {0.87, 0.79},
               {0.87, 0.895},
               {0.89, 0.905},
               {0.89, 0.943},
               {0.83, 0.943},
               {0.83, 0.915},
               {0.80, 0.905},
               {0.80, 0.896}},
              axis_x, axis_z, 15);
    add_bracket(m, 90, 0.90);         // -x
    add_bracket(m, 270, 0.92);        // +x
    add_bracket(m, 0, 0.915996);      // -z
    add_bracket(m, 180, 0.915996);    // +z
    mesh_target target = {244, 468, {-0.91, 0, -0.925996}, {0.91, 0.99, 0.905996}, {-0.01, 0, -0.88}};
    fit_extents(m, target.low, target.high, 1e-6);
    return finish_mesh("drum", m, target, rounding::significant);
}
