// Where the scene puts things, and the lie of the land (see world.h).
//
// The camera poses and placements below are the scene's own, copied here so
// the scenery can be kept clear of them.
#include "world.h"

#include "build.h"
#include "finish.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

// Camera keys 0 to 28 (key 24 is never used and stands as a zero pose).
const camera_pose keys[29] = {
    {{78.227432, 52.801651, -36.275524}, {-0.497190, -0.364255, 0.787477}},
    {{30.411896, 44.957375, 3.539048}, {0.808145, -0.588737, -0.017033}},
    {{49.786556, 55.407375, 29.077387}, {-0.529221, -0.602956, -0.596966}},
    {{-8.361452, 43.411762, 65.437317}, {0.767270, -0.092378, -0.634636}},
    {{16.959259, 1.671107, 10.237740}, {-0.240675, 0.052536, -0.969183}},
    {{3.502222, 1.551427, 7.755249}, {0.692034, 0.069299, -0.718531}},
    {{-5.387381, 13.247088, 19.075567}, {-0.611303, -0.708820, -0.351970}},
    {{-14.395895, 0.284220, 16.164253}, {-0.497489, 0.644433, -0.580699}},
    {{43.965492, 10.140136, 41.456329}, {-0.950081, -0.192844, 0.245270}},
    {{34.420139, 8.436150, 51.840446}, {-0.941067, -0.233681, -0.244511}},
    {{17.993807, 7.244488, 56.582333}, {-0.296189, -0.074991, -0.952181}},
    {{5.725242, 5.750351, 42.406277}, {0.577874, -0.080735, -0.812123}},
    {{0.010626, 4.045671, 22.664537}, {-0.860344, -0.153675, -0.485997}},
    {{-69.309219, 8.886511, -29.354277}, {0.737466, -0.581561, 0.343409}},
    {{-70.410744, 8.198628, 7.928988}, {0.774657, -0.574346, -0.264639}},
    {{75.615448, 15.972114, 21.074806}, {-0.663061, -0.657817, -0.357249}},
    {{73.877190, 15.282948, 1.876928}, {-0.324263, -0.581562, 0.746083}},
    {{73.932289, 16.899275, -3.663640}, {-0.586906, -0.644433, 0.490150}},
    {{73.399506, 17.980211, 9.730219}, {-0.575249, -0.702681, -0.418723}},
    {{71.810089, 16.903656, -9.031434}, {-0.623730, -0.616988, 0.479882}},
    {{73.914719, 15.368471, 4.172862}, {-0.623730, -0.616988, 0.479882}},
    {{71.810089, 16.903656, -9.031434}, {-0.623730, -0.616988, 0.479882}},
    {{16.043331, 6.384520, -17.946695}, {0.187065, -0.616988, 0.764417}},
    {{74.747864, 16.469944, 13.675030}, {-0.827097, -0.559800, 0.050344}},
    {{0, 0, 0}, {0, 0, 1}},
    {{92.574669, 22.326912, -32.891396}, {0.009706, -0.996317, -0.085198}},
    {{93.777885, 22.830635, -8.583081}, {0.008862, -0.959885, -0.280255}},
    {{88.023087, 39.457790, 20.715246}, {0.024442, -0.975610, -0.218147}},
    {{87.569435, 41.849525, 21.729601}, {0.006563, -0.959880, -0.280335}},
};

// The keys that move to an end pose of their own.
const camera_pose end_of_12 = {{12.421137, 4.649255, 6.639934}, {-0.965521, -0.254676, 0.053933}};
const camera_pose end_of_21 = {{76.086891, 15.783699, 13.474648}, {-0.746769, -0.462632, -0.477816}};
const camera_pose end_of_22 = {{12.049572, 6.401697, -15.575071}, {0.684313, -0.595868, 0.420307}};
const camera_pose end_of_23 = {{75.062111, 17.001272, 5.688618}, {-0.826249, -0.559800, 0.062744}};

// How far in front of the eye the view must stay open, and how wide, by key.
double view_depth(int key) { return key <= 3 ? 6 : 9; }
// The last shots look down into the fortress past its towers: only the eye
// needs room there.
double view_room(int key) { return key >= 25 ? 0 : 2.4; }

}  // namespace

const figure_place figure_places[9] = {
    {{6.386373, 0.595873, 0.734714}, 18.004410, 1.0},
    {{18.291731, 0.547462, 2.867842}, -24.026670, 1.0},
    {{-20.967678, 1.233752, 13.978554}, 96.049973, 2.0},
    {{-15.471936, -1.059118, 10.932935}, 63.038147, 0.533113},
    {{-16.284063, 0.111107, 22.447229}, 123.073097, 0.533113},
    {{6.147131, 11.317574, 59.579948}, 129.050262, 1.0},
    {{3.870656, 10.487586, 49.454025}, 81.036613, 0.559782},
    {{20.928707, 7.255431, 45.445251}, 24.005510, 0.559782},
    {{20.873569, 11.791292, 60.444855}, 174.085342, 1.333497},
};

// The trim's lowest point, model y -33.25, at 0.05 world units per model unit.
double figure_feet(const figure_place &f) { return f.position.y - 33.25 * 0.05 * f.scale; }

const dvec piano_position = {65.787941, 10.138968, 9.614552};
const double piano_yaw = 96.042786;

const drum_place drum_places[7] = {
    {{14.197161, 2.253962, -12.231346}, 0, 1, false, false}, {{15.916267, 2.832288, -12.022618}, 0, 1, false, false},
    {{17.536066, 2.944023, -13.035689}, 0, 1, false, false}, {{17.65812, 1.636767, -14.319019}, 0, 1, false, false},
    {{15.418541, 4.925963, -11.27203}, 0, 1, true, false},   {{18.512302, 4.77395, -12.949099}, 0, 1, true, false},
    {{16.659061, 1.292287, -12.220177}, 45, 1.361814, false, true},
};

camera_pose camera_at(int key, double f)
{
    const camera_pose &from = keys[key];
    camera_pose to = from;
    switch (key) {
    case 12: to = end_of_12; break;
    case 21: to = end_of_21; break;
    case 22: to = end_of_22; break;
    case 23: to = end_of_23; break;
    case 8: case 9: case 10: case 11: case 13: case 15: case 16: case 17: case 18: case 19: case 20: case 25:
    case 26: case 27: to = keys[key + 1]; break;
    default: return from;  // holds its pose
    }
    return {lerp(from.position, to.position, f), normalised(lerp(from.direction, to.direction, f))};
}

std::vector<keep_out_capsule> camera_keep_outs()
{
    std::vector<keep_out_capsule> out;
    const double eye_room = 2.4;
    for (int key = 0; key <= 28; key++) {
        if (key == 14 || key == 24 || key == 28)
            continue;  // never current
        // The show ends before key 27's move is done.
        double until = key == 27 ? 0.81 : 1;
        camera_pose start = camera_at(key, 0), end = camera_at(key, until);
        out.push_back({start.position, end.position, eye_room, false});
        if (view_room(key) == 0)
            continue;
        for (int step = 0; step <= 8; step++) {
            camera_pose p = camera_at(key, until * step / 8);
            out.push_back({p.position, p.position + p.direction * view_depth(key), view_room(key), true});
        }
    }
    return out;
}

std::vector<keep_out_box> object_keep_outs()
{
    std::vector<keep_out_box> out;
    auto box_of = [](const points &corners) {
        keep_out_box b = {corners[0], corners[0]};
        for (dvec p : corners) {
            b.low = {std::min(b.low.x, p.x), std::min(b.low.y, p.y), std::min(b.low.z, p.z)};
            b.high = {std::max(b.high.x, p.x), std::max(b.high.y, p.y), std::max(b.high.z, p.z)};
        }
        return b;
    };
    // Corners of a box given in a placed object's own frame.
    auto placed = [](dvec at, double yaw, double scale, dvec low, dvec high) {
        points corners;
        for (double x : {low.x, high.x})
            for (double y : {low.y, high.y})
                for (double z : {low.z, high.z})
                    corners.push_back(turn_y(dvec{x, y, z} * scale, {0, 0, 0}, yaw) + at);
        return corners;
    };
    // The keys, and the balls' flight from below the keys' back ends to past
    // their fronts, in the piano's own frame.
    out.push_back(box_of(placed(piano_position, piano_yaw, 1, {-15.5, -0.6, -0.3}, {23, 1, 4.2})));
    out.push_back(box_of(placed(piano_position, piano_yaw, 1, {-15.5, -1, -9.5}, {23, 5.8, 11})));
    out.push_back({{12.6, -0.2, -15.8}, {19.9, 6.2, -9.8}});     // the drum kit
    out.push_back({{-71.8, -0.2, -40.9}, {-38.3, 7.0, 22.6}});   // the crowd, leaping
    for (const figure_place &f : figure_places) {
        keep_out_box b = box_of(placed(f.position, f.yaw, 0.05 * f.scale, {-36, -33, -44}, {34, 113, 30}));
        b.low.y = figure_feet(f) + 0.3;
        out.push_back(b);
    }
    return out;
}

static double box_distance(dvec p, dvec low, dvec high)
{
    dvec d = {std::max({low.x - p.x, 0.0, p.x - high.x}), std::max({low.y - p.y, 0.0, p.y - high.y}),
              std::max({low.z - p.z, 0.0, p.z - high.z})};
    return length(d);
}

bool clear_of_scene(dvec low, dvec high, bool flat)
{
    static const std::vector<keep_out_capsule> capsules = camera_keep_outs();
    static const std::vector<keep_out_box> boxes = object_keep_outs();
    for (const keep_out_box &b : boxes)
        if (low.x < b.high.x && high.x > b.low.x && low.y < b.high.y && high.y > b.low.y && low.z < b.high.z &&
            high.z > b.low.z)
            return false;
    for (const keep_out_capsule &c : capsules) {
        if (flat && c.view)
            continue;
        int steps = int(length(c.b - c.a) / 0.25) + 1;
        for (int i = 0; i <= steps; i++)
            if (box_distance(lerp(c.a, c.b, double(i) / steps), low, high) < c.radius)
                return false;
    }
    return true;
}

// The ground: 20 model units per world unit, so these are the mesh's extents / 20.
const double ground_low_x = -376.451, ground_high_x = 420.287;
const double ground_low_z = -306.283, ground_high_z = 317.1425;
const double ground_bottom = -5.656, ground_top = 6.8462;
const dvec fortress_low = {80.375, 5.97715, -27.02915}, fortress_high = {102.877, 34.196, 21.166};
const dvec fountain_centre = {91.6, 0, -3.0};
const double fountain_basin_radius = 2.6, fountain_basin_top = 7.3, fountain_bowl_radius = 1.2,
             fountain_bowl_top = 8.9;

namespace {

double smoothstep(double edge0, double edge1, double x)
{
    double t = std::clamp((x - edge0) / (edge1 - edge0), 0.0, 1.0);
    return t * t * (3 - 2 * t);
}

// A level patch: flat at `level` within `inner` of its centre (distance
// measured with the x and z stretches given), blending into the land by `outer`.
struct patch {
    double x, z, level, inner, outer, stretch_x, stretch_z;
};

double patch_weight(const patch &p, double x, double z)
{
    double d = std::hypot((x - p.x) / p.stretch_x, (z - p.z) / p.stretch_z);
    return 1 - smoothstep(p.inner, p.outer, d);
}

// The fortress hill: a flat top a little larger than its walls.
double hill_weight(double x, double z)
{
    dvec c = (fortress_low + fortress_high) * 0.5;
    double hx = (fortress_high.x - fortress_low.x) / 2 + 2.5, hz = (fortress_high.z - fortress_low.z) / 2 + 2.5;
    double d = std::pow(std::pow(std::fabs(x - c.x) / hx, 4) + std::pow(std::fabs(z - c.z) / hz, 4), 0.25);
    return 1 - smoothstep(1.0, 1.55, d);
}

// The hill top rises a little toward its middle.
double hill_level(double x, double z)
{
    dvec c = (fortress_low + fortress_high) * 0.5;
    double d = std::hypot((x - c.x) / 14, (z - c.z) / 26);
    return 6.55 + 0.28 * std::max(0.0, 1 - d * d);
}

}  // namespace

double terrain_height(double x, double z)
{
    // Rolling land: gentle swells near the middle, hills further out.
    double h = 0.35 * std::sin(0.083 * x + 0.4) * std::cos(0.061 * z - 0.3) + 0.25 * std::sin(0.041 * (x + z) + 1.1) +
               0.45;
    double far = smoothstep(70, 240, std::hypot(x - 15, z - 10));
    h += far * (2.2 * std::sin(0.021 * x + 0.7) * std::sin(0.026 * z + 2.1) + 1.3 * std::sin(0.047 * x - 0.031 * z) +
                0.8 * std::cos(0.011 * (x - z)) + 0.3);
    // Low shore near the edge of the land.
    double edge = std::min({x - ground_low_x, ground_high_x - x, z - ground_low_z, ground_high_z - z});
    h = h + (-1.8 - h) * (1 - smoothstep(5, 60, edge));
    h = h + (hill_level(x, z) - h) * hill_weight(x, z);
    // Level places: where the figures, the drum kit and the crowd stand, and
    // under the low camera shots.
    static const patch patches[] = {
        {16.3, -12.5, -0.05, 4.5, 9, 1, 1},    // drum kit
        {-55.06, -9.13, -0.2, 1.0, 1.4, 17, 33},  // crowd
        {6.39, 0.73, -0.97, 2.6, 6.5, 1, 1},   // figure 0
        {18.29, 2.87, -1.01, 2.6, 6.5, 1, 1},  // figure 1
        {-20.97, 13.98, -2.0, 4.4, 9, 1, 1},   // figure 2
        {-15.47, 10.93, -1.85, 1.8, 4.5, 1, 1},  // figure 3
        {-16.28, 22.45, -0.68, 1.8, 5, 1, 1},  // figure 4
        {-14.4, 16.2, -1.5, 1.0, 3.5, 1, 1},   // camera key 7, at ground level
        {17.0, 10.2, -0.6, 1.5, 4, 1, 1},      // camera key 4
        {3.5, 7.76, -0.7, 1.5, 4, 1, 1},       // camera key 5
    };
    for (const patch &p : patches)
        h = h + (p.level - h) * patch_weight(p, x, z);
    return h;
}

void require_clear_of_scene(const model &m, const char *what)
{
    for (const part &p : m.parts) {
        dvec lo = m.positions[p.first_vertex], hi = lo;
        for (uint32_t v = p.first_vertex; v < p.first_vertex + p.vertex_count; v++) {
            dvec q = m.positions[v];
            lo = {std::min(lo.x, q.x), std::min(lo.y, q.y), std::min(lo.z, q.z)};
            hi = {std::max(hi.x, q.x), std::max(hi.y, q.y), std::max(hi.z, q.z)};
        }
        if (!clear_of_scene(lo, hi)) {
            fprintf(stderr, "meshgen: the %s part at %.1f %.1f %.1f is in the way\n", what, lo.x, lo.y, lo.z);
            exit(1);
        }
    }
}

finished_mesh finish_scenery(const char *name, model &m, uint32_t vertices, uint32_t triangles, dvec low, dvec high,
                             dvec first, int first_part)
{
    for (dvec &p : m.positions)
        p = p * 20;
    mesh_target target = {vertices, triangles, low * 20, high * 20, first * 20};
    fit_extents(m, target.low, target.high, 1e-6);
    make_first(m, nearest_vertex(m, target.first, first_part), target.first, 1e-3);
    return finish_mesh(name, m, target, rounding::significant);
}
