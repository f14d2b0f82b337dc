// The ruins (the largest scenery mesh): colonnades along three sides of the
// scene, three colossal columns far off, a few gates, tall pedestals under
// the figures that stand high, stands under the cymbals, and broken columns,
// fallen drums and blocks scattered over the land wherever they keep clear of
// the camera and the show. Where a shot needs a subject there are designed
// places: a great gate on the plain, a paved way among the figures, the
// fortress courtyard and its fountain, the steps up to its gate and a stone
// circle behind it. Every part is a ten-sided prism (the columns' plinths,
// shafts and capitals, round stones, posts, poles), an eleven-sided prism
// (pedestals, colossal shafts, round platforms) or a bevelled box (square
// plinths, lintels, blocks, slabs, steps).
//
// Modelled in world units; written at 20 units per world unit.
//
// Depends on: build.h, finish.h, world.h.
// Threads: single-threaded tool.
#include "build.h"
#include "meshgen.h"
#include "world.h"

#include <algorithm>
#include <iterator>
#include <cstdio>
#include <utility>

namespace {

// The lowest and highest points of the ruins, world units.
const double lowest = -0.436301, highest = 48.7752;
const dvec low_corner = {-69.1715, lowest, -44.1393}, high_corner = {111.04, highest, 75.1625};

// A small deterministic random source (the same numbers on every machine).
// Draws go into locals before they are combined or passed on: the order in
// which a call's arguments or an operator's operands are evaluated differs
// between compilers, and with it the data.
struct random_source {
    uint64_t state;
    double next()
    {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        return double(state >> 11) / double(1ull << 53);
    }
    double between(double a, double b) { return a + (b - a) * next(); }
};

struct ruins {
    model m;
    int prisms10 = 0, prisms11 = 0, blocks = 0;
    // Laying out a designed place: its pieces may stand on the fortress hill
    // and must all fit.
    bool designed = false;

    // A vertical prism from y0 to y1; a slanted top rises by `slant` per
    // unit along `toward` (degrees, as the rings count).
    void prism(int sides, double x, double z, double r, double y0, double y1, double phase = 0, double slant = 0,
               double toward = 0)
    {
        points bottom = ring_xz(x, y0, z, r, sides, phase), top = ring_xz(x, y1, z, r, sides, phase);
        double a = radians(toward);
        for (dvec &p : top)
            p.y += slant * ((p.x - x) * -std::sin(a) + (p.z - z) * -std::cos(a));
        add_prism(m, bottom, top);
        (sides == 10 ? prisms10 : prisms11)++;
    }
    void block(dvec low, dvec high, double yaw)
    {
        add_bevelled_box(m, low, high, std::min({high.x - low.x, high.y - low.y, high.z - low.z}) * 0.12, yaw);
        blocks++;
    }
    // A column drum lying on its side along `yaw`, resting on the ground.
    void fallen_drum(double x, double z, double r, double length, double yaw, double ground)
    {
        double a = radians(yaw);
        dvec along = {std::cos(a), 0, -std::sin(a)};
        dvec centre = {x, ground + r * std::cos(M_PI / 10) - 0.12, z};
        dvec side = cross({0, 1, 0}, along);
        points near = ring_about(centre - along * (length / 2), {0, 1, 0}, side, r, r, 10, 18);
        points far = ring_about(centre + along * (length / 2), {0, 1, 0}, side, r, r, 10, 18);
        add_prism(m, near, far);
        prisms10++;
    }
};

// The lowest and highest ground under a disc.
std::pair<double, double> ground_span(double x, double z, double r)
{
    double low = terrain_height(x, z), high = low;
    for (int i = 0; i < 12; i++) {
        double a = 2 * M_PI * i / 12, h = terrain_height(x + r * std::cos(a), z + r * std::sin(a));
        low = std::min(low, h), high = std::max(high, h);
    }
    return {low, high};
}

double ground_under(double x, double z, double r) { return ground_span(x, z, r).first; }
double ground_over(double x, double z, double r) { return ground_span(x, z, r).second; }

// Where a part may stand: clear of the show, off the fortress hill, and on
// ground no lower than the ruins' lowest point allows.
bool may_stand(dvec low, dvec high, double ground)
{
    bool on_hill = high.x > fortress_low.x - 4 && low.x < fortress_high.x + 4 && high.z > fortress_low.z - 4 &&
                   low.z < fortress_high.z + 4;
    return !on_hill && ground - 0.25 >= lowest && clear_of_scene(low, high);
}

// A column: plinth, shaft and capital (or, broken, plinth and a slanted stump).
// Returns false (and builds nothing) where it may not stand.
bool column(ruins &r, double x, double z, double radius, double height, bool broken, random_source &rnd,
            double phase = 0, bool must = false)
{
    double ground = ground_under(x, z, radius * 1.3);
    double base = ground - 0.25;
    double top = base + 0.55 + height + (broken ? 0 : 0.5);
    dvec low = {x - radius * 1.35, base, z - radius * 1.35}, high = {x + radius * 1.35, top + 0.6, z + radius * 1.35};
    if (r.designed ? !clear_of_scene(low, high) : !may_stand(low, high, ground)) {
        if (must || r.designed) {
            fprintf(stderr, "meshgen: the column at %.1f %.1f is in the way\n", x, z);
            exit(1);
        }
        return false;
    }
    // From the top down, so that seen from above the parts drawn later
    // fail the depth test under those drawn first.
    if (broken) {
        double toward = rnd.between(0, 360), slant = rnd.between(0.2, 0.6);
        r.prism(10, x, z, radius, base + 0.55, base + 0.55 + height, phase, slant, toward);
    } else {
        r.prism(10, x, z, radius * 1.2, base + 0.55 + height, top, phase);
        r.prism(10, x, z, radius, base + 0.55, base + 0.55 + height, phase);
    }
    r.prism(10, x, z, radius * 1.3, base, base + 0.55, phase);
    return true;
}

// A colonnade: a straight row of whole columns, skipping where one may not stand.
void colonnade(ruins &r, dvec from, dvec to, int count, double radius, double height, double phase,
               random_source &rnd)
{
    for (int i = 0; i < count; i++) {
        dvec p = lerp(from, to, count == 1 ? 0 : double(i) / (count - 1));
        column(r, p.x, p.z, radius, height + rnd.between(-0.6, 0.6), false, rnd, phase);
    }
}

// A colossal column: square plinth, eleven-sided (or ten-sided) shaft,
// capital reaching `top` (the far ones reach the ruins' highest point);
// built from the top down, like the columns.
void colossus(ruins &r, double x, double z, double phase, double top = highest, int shaft_sides = 11)
{
    double ground = ground_under(x, z, 4);
    double base = ground - 0.25;
    r.prism(10, x, z, 2.6, top - 1.9, top, phase);
    r.prism(shaft_sides, x, z, 2.0, base + 2.2, top - 1.9, phase);
    r.block({x - 3.2, base, z - 3.2}, {x + 3.2, base + 2.2, z + 3.2}, 0);
}

// A gate: two columns and a lintel across them.
bool gate(ruins &r, double x, double z, double yaw, random_source &rnd)
{
    double half = 2.6, a = radians(yaw);
    dvec along = {std::cos(a), 0, -std::sin(a)};
    double height = 6.5;
    dvec p = dvec{x, 0, z} - along * half, q = dvec{x, 0, z} + along * half;
    double g = std::min(ground_under(p.x, p.z, 1.1), ground_under(q.x, q.z, 1.1));
    dvec low = {x - 4.5, g - 0.25, z - 4.5}, high = {x + 4.5, g + height + 2, z + 4.5};
    if (!may_stand(low, high, g))
        return false;
    ruins trial = r;
    int before = trial.prisms10;
    column(trial, p.x, p.z, 0.75, height, false, rnd, 0, false);
    column(trial, q.x, q.z, 0.75, height, false, rnd, 0, false);
    if (trial.prisms10 != before + 6)
        return false;
    r = trial;
    double top = std::max(ground_under(p.x, p.z, 0.75 * 1.3), ground_under(q.x, q.z, 0.75 * 1.3)) - 0.25 + 0.55 + height + 0.5;
    r.block({x - half - 1.3, top - 0.2, z - 0.8}, {x + half + 1.3, top + 1.0, z + 0.8}, yaw);
    return true;
}

// The designed places: laid out by hand where the camera's shots need a
// subject, and stopping the tool if any piece gets in the show's way.

// Stops the tool unless the box low..high is clear of the show.
void require_clear(dvec low, dvec high, const char *what, bool flat = false)
{
    if (!clear_of_scene(low, high, flat)) {
        fprintf(stderr, "meshgen: the %s at %.1f %.1f is in the way\n", what, (low.x + high.x) / 2,
                (low.z + high.z) / 2);
        exit(1);
    }
}

// A round stone, its top `height` above the highest ground under it: a
// paving stone or basin when low (which blocks no view), a post when tall.
void round_stone(ruins &r, double x, double z, double radius, double height)
{
    double base = ground_under(x, z, radius) - 0.25, top = ground_over(x, z, radius) + height;
    require_clear({x - radius, base, z - radius}, {x + radius, top, z + radius}, "round stone", height <= 0.3);
    r.prism(10, x, z, radius, base, top, 18);
}

// A dressed slab laid flat, its top `height` above the highest ground under it.
void slab(ruins &r, double x, double z, double half_x, double half_z, double height)
{
    double reach = std::hypot(half_x, half_z);
    double base = ground_under(x, z, reach) - 0.25, top = ground_over(x, z, reach) + height;
    require_clear({x - half_x, base, z - half_z}, {x + half_x, top, z + half_z}, "slab");
    r.block({x - half_x, base, z - half_z}, {x + half_x, top, z + half_z}, 0);
}

// A great gate out on the plain: two colossal columns and a lintel across
// their capitals, along `yaw` (degrees). It stands in the sky of the low shot
// that looks up past the great figure, and behind the figures in the shot
// that glides among them.
void great_gate(ruins &r, double x, double z, double yaw)
{
    const double half = 9.5, top = 42;
    double a = radians(yaw);
    dvec along = {std::cos(a), 0, -std::sin(a)};
    for (int side : {-1, 1}) {
        dvec p = dvec{x, 0, z} + along * (side * half);
        require_clear({p.x - 3.2, 0, p.z - 3.2}, {p.x + 3.2, top, p.z + 3.2}, "great gate");
        colossus(r, p.x, p.z, 9, top, 10);
    }
    double reach = half + 3.0;
    require_clear({x - reach, top, z - reach}, {x + reach, top + 3.5, z + reach}, "great gate");
    r.block({x - reach, top, z - 2.3}, {x + reach, top + 3.5, z + 2.3}, yaw);
}

// The fortress courtyard, which the last shots look down into: a paved walk
// on its axis from the gate to the north wall, lined with low posts, a
// fountain in the middle (a wide basin and a bowl on a jet of water), and
// round beds in its four quarters.
void courtyard(ruins &r)
{
    const double cx = fountain_centre.x, cz = fountain_centre.z;
    const double basin = fountain_basin_radius, bowl = fountain_bowl_radius;
    double g = ground_under(cx, cz, basin);
    require_clear({cx - basin, g - 0.25, cz - basin}, {cx + basin, fountain_bowl_top, cz + basin}, "fountain");
    r.prism(10, cx, cz, bowl, fountain_bowl_top - 0.3, fountain_bowl_top, 18);
    r.prism(10, cx, cz, 0.3, fountain_basin_top, fountain_bowl_top - 0.3, 18);
    r.prism(10, cx, cz, basin, g - 0.25, fountain_basin_top, 18);
    for (int side : {-1, 1}) {
        for (int i = 0; i < 4; i++)
            slab(r, cx, cz + side * (7.0 + 3.3 * i), 1.25, 1.35, 0.14);
        for (int i = 0; i < 3; i++)
            for (int across : {-1, 1})
                round_stone(r, cx + across * 2.75, cz + side * (7.8 + 3.2 * i), 0.4, 1.6);
        for (int across : {-1, 1})
            round_stone(r, cx + across * 4.35, cz + side * 11.0, 0.85, 0.3);
    }
}

// The approach to the gate, which the camera looks straight down on as the
// theme returns: a round terrace at the foot of the hill with a column in
// its middle, and a flight of block steps climbing from it to the gate
// between two rows of low posts (tall ones would fan out like ribs seen from
// straight above).
void approach(ruins &r, random_source &rnd)
{
    const double cx = 91.6;
    round_stone(r, cx, -40.4, 3.5, 0.25);
    column(r, cx, -40.4, 0.55, 2.6, false, rnd, 18);
    for (int i = 0; i < 4; i++)
        for (int side : {-1, 1})
            column(r, cx + side * 3.3, -35.9 + 2.7 * i, 0.5, 0.9, false, rnd, 18);
    for (int i = 0; i < 7; i++)
        slab(r, cx, -36.05 + 1.3 * i, 2.3, 0.65, 0.3);
}

// A stone circle on the slope north of the fortress, which fills the
// foreground of the last shot as it looks down past the north towers: a
// ring of close-set posts round a low dais with a column on it, so that from
// above it reads as one round place rather than a field of stones.
void stone_circle(ruins &r, random_source &rnd)
{
    const double cx = 88.0, cz = 30.5, radius = 8.4;
    const int posts = 24;
    column(r, cx, cz, 0.7, 3.0, false, rnd, 18);
    round_stone(r, cx, cz, 3.0, 0.5);
    for (int i = 0; i < posts; i++) {
        double a = 2 * M_PI * i / posts;
        round_stone(r, cx + radius * std::sin(a), cz + radius * std::cos(a), 0.8, 2.2);
    }
}

// Stands under the drum kit's two cymbals, which would float otherwise: a
// thin pole from a round foot to just under the cymbal's flat underside (the
// cymbal swells about that point, so the pole never shows through it).
void cymbal_stands(ruins &r)
{
    for (const drum_place &d : drum_places) {
        if (!d.cymbal)
            continue;
        double x = d.position.x + 0.01 * d.scale, z = d.position.z, g = ground_under(x, z, 0.45);
        r.prism(10, x, z, 0.05, g, d.position.y - 0.02, 18);
        r.prism(10, x, z, 0.45, g - 0.25, g + 0.08, 18);
    }
}

// A colossal column fallen across the dunes: its broken stump on the
// plinth and its drums lying in a row along `yaw` (degrees), a little askew.
void toppled(ruins &r, random_source &rnd, double x, double z, double yaw, int drums)
{
    column(r, x, z, 1.0, 1.6, true, rnd, 0);
    double a = radians(yaw);
    dvec along = {std::cos(a), 0, -std::sin(a)};
    for (int i = 0; i < drums; i++) {
        dvec p = dvec{x, 0, z} + along * (2.6 + 2.05 * i) + cross({0, 1, 0}, along) * rnd.between(-0.25, 0.25);
        double g = ground_under(p.x, p.z, 1.2);
        require_clear({p.x - 1.2, g - 0.3, p.z - 1.2}, {p.x + 1.2, g + 2, p.z + 1.2}, "fallen drum");
        r.fallen_drum(p.x, p.z, 0.95, 1.7, yaw + rnd.between(-8, 8), g);
    }
}

// An old paved way across the dunes from `from` to `to`, which the low shot
// among the figures glides along: two staggered rows of round stones, and
// broken columns at its sides where they keep out of the show's way.
void paved_way(ruins &r, random_source &rnd, dvec from, dvec to)
{
    dvec along = normalised(to - from), side = cross({0, 1, 0}, along);
    int stones = int(length(to - from) / 1.25) + 1;
    for (int i = 0; i < stones; i++) {
        dvec p = from + along * (1.25 * i) + side * (i % 2 ? 0.62 : -0.62);
        round_stone(r, p.x, p.z, rnd.between(0.5, 0.6), 0.12);
    }
    for (double t : {0.12, 0.45, 0.8})
        for (int s : {-1, 1}) {
            dvec p = lerp(from, to, t + 0.09 * (s + 1)) + side * (s * 3.0);
            double phase = rnd.between(0, 36), height = rnd.between(1.0, 3.2);
            column(r, p.x, p.z, 0.7, height, true, rnd, phase);
        }
}

}  // namespace

finished_mesh make_scenery_main()
{
    ruins r;
    random_source rnd{0x7e5317a2012ull};
    // The first part: a broken column near the middle whose plinth is the
    // lowest point of the ruins and whose stump ends at the first vertex.
    const dvec first = {-0.785665, 1.745185, -1.247495};
    {
        double x = first.x + 0.9, z = first.z;
        double ground = ground_under(x, z, 1.2);
        if (ground - 0.25 < lowest || ground > 1.0) {
            fprintf(stderr, "meshgen: the ground at the first column lies at %.3f\n", ground);
            exit(1);
        }
        r.prism(10, x, z, 1.15, lowest, ground + 0.3, 18);
        r.prism(10, x, z, 0.9, ground + 0.3, first.y, 18);
    }
    // Pedestals under the figures that stand high, reaching their feet.
    for (int i : {5, 6, 7, 8}) {
        const figure_place &f = figure_places[i];
        double radius = 2.35 * f.scale + 0.2;
        double ground = ground_under(f.position.x, f.position.z, radius);
        if (ground - 0.25 < lowest) {
            fprintf(stderr, "meshgen: the ground under figure %d lies at %.3f\n", i, ground);
            exit(1);
        }
        r.prism(11, f.position.x, f.position.z, radius, ground - 0.25, figure_feet(f), 0);
    }
    // Colonnades on the north, south and west, reaching the ruins' extents.
    // The plinths, 1.3 times the shaft, are the outermost.
    colonnade(r, {-62, 0, 73.9}, {101, 0, 73.9}, 26, (high_corner.z - 73.9) / 1.3, 9.5, 0, rnd);
    colonnade(r, {-30, 0, -43}, {62, 0, -43}, 14, (-43 - low_corner.z) / 1.3, 8.5, 0, rnd);
    colonnade(r, {-67.9, 0, 29}, {-67.9, 0, 68}, 7, (-67.9 - low_corner.x) / 1.3, 9, 18, rnd);
    // Far off: two colossal columns east of the fortress, one to the north-west.
    colossus(r, high_corner.x - 3.2, -36, 18);
    colossus(r, high_corner.x - 3.2, 52, 18);
    colossus(r, -56, 66, 0);
    // The designed places.
    great_gate(r, -19.6, -8.4, 25);
    cymbal_stands(r);
    r.designed = true;
    courtyard(r);
    stone_circle(r, rnd);
    approach(r, rnd);
    toppled(r, rnd, -11.5, 27.5, -20, 4);
    r.designed = false;
    paved_way(r, rnd, {9.5, 0, 11.2}, {-10.8, 0, 12.8});
    // Gates.
    const double gates[][3] = {{-38, 32, 20}, {38, 20, -35}, {-30, -32, 70}, {47, -28, 10}, {-48, 50, -15},
                               {58, 48, 40},  {-5, -30, 0}};
    int gates_built = 0;
    for (const auto &g : gates)
        if (gates_built < 5 && gate(r, g[0], g[1], g[2], rnd))
            gates_built++;
    // Round platforms: wide low discs.
    for (auto [x, z] : {std::pair{-44.0, 8.0}, {34.0, -2.0}, {-8.0, 46.0}, {52.0, 24.0}, {-30.0, 58.0}}) {
        if (r.prisms11 >= 10)
            break;
        double ground = ground_under(x, z, 4.2);
        if (may_stand({x - 4.2, ground - 0.25, z - 4.2}, {x + 4.2, ground + 0.6, z + 4.2}, ground))
            r.prism(11, x, z, 4.0, ground - 0.25, ground + 0.45, 0);
    }
    // Ruined temples: columns round a rectangle, some whole, most broken,
    // some fallen, with blocks and drums about them; then more rubble near
    // them, leaving open land between the sites.
    struct site {
        double x, z, half_width, half_depth, yaw;
    };
    const site sites[] = {{-38, 6, 7, 4.5, 10},   {-36, 46, 6, 9, -15},  {46, 58, 8, 5, 5},   {38, -12, 6, 4, 30},
                          {-14, -30, 7, 5, 20},   {56, -36, 5, 4, -10},  {-58, 38, 5, 7, 0},  {28, 30, 5, 4, 60},
                          {-10, 62, 6, 4, -5},    {72, 44, 5, 6, 15}};
    std::vector<dvec> taken;
    for (const part &p : r.m.parts)
        taken.push_back(r.m.positions[p.first_vertex]);
    auto room_at = [&](double x, double z) {
        for (dvec t : taken)
            if (std::hypot(t.x - x, t.z - z) < 2.6)
                return false;
        return true;
    };
    // One piece of rubble at (x, z): a block, a fallen drum, or a broken or
    // whole column, as far as the ten-sided prisms left allow.
    auto rubble = [&](double x, double z, double kind) {
        int left = 358 - r.prisms10;
        if (!room_at(x, z))
            return false;
        bool built = false;
        if (r.blocks < 26 && (kind < 0.15 || left == 0)) {
            double g = ground_under(x, z, 2.0);
            dvec low = {x - 1.6, g - 0.25, z - 1.0}, high = {x + 1.6, g + 1.1, z + 1.0};
            if (may_stand({x - 2, low.y, z - 2}, {x + 2, high.y, z + 2}, g)) {
                r.block(low, high, rnd.between(0, 180));
                built = true;
            }
        } else if (left >= 1 && (kind < 0.45 || left == 1)) {
            double g = ground_under(x, z, 2.0), radius = rnd.between(0.6, 1.0), len = rnd.between(1.0, 3.0);
            if (may_stand({x - 2.2, g - 0.3, z - 2.2}, {x + 2.2, g + 2 * radius, z + 2.2}, g)) {
                r.fallen_drum(x, z, radius, len, rnd.between(0, 180), g);
                built = true;
            }
        } else if (left >= 3 && kind > 0.85) {
            double phase = rnd.between(0, 36), height = rnd.between(6, 10), radius = rnd.between(0.7, 1.0);
            built = column(r, x, z, radius, height, false, rnd, phase);
        } else if (left >= 2) {
            double phase = rnd.between(0, 36), height = rnd.between(0.8, 4.5), radius = rnd.between(0.6, 1.0);
            built = column(r, x, z, radius, height, true, rnd, phase);
        }
        if (built)
            taken.push_back({x, 0, z});
        return built;
    };
    for (const site &s : sites) {
        double a = radians(s.yaw);
        dvec across = {std::cos(a), 0, -std::sin(a)}, along = {std::sin(a), 0, std::cos(a)};
        int nx = int(s.half_width / 1.6), nz = int(s.half_depth / 1.6);
        for (int i = -nx; i <= nx; i++)
            for (int k = -nz; k <= nz; k++) {
                if (std::abs(i) != nx && std::abs(k) != nz)
                    continue;  // only round the edge
                dvec p = dvec{s.x, 0, s.z} + across * (i * s.half_width / nx) + along * (k * s.half_depth / nz);
                double fate = rnd.next();
                int left = 358 - r.prisms10;
                if (fate < 0.3 && left >= 3 && room_at(p.x, p.z)) {
                    if (column(r, p.x, p.z, 0.8, rnd.between(6.5, 8.5), false, rnd, s.yaw))
                        taken.push_back(p);
                } else if (fate < 0.8 && left >= 2 && room_at(p.x, p.z)) {
                    if (column(r, p.x, p.z, 0.8, rnd.between(0.6, 4), true, rnd, s.yaw))
                        taken.push_back(p);
                } else {
                    double kind = rnd.between(0, 0.45), dz = rnd.between(-2.5, 2.5), dx = rnd.between(-2.5, 2.5);
                    rubble(p.x + dx, p.z + dz, kind);
                }
            }
    }
    int tries = 0;
    while (r.prisms10 < 358 || r.blocks < 26) {
        if (++tries > 200000) {
            fprintf(stderr, "meshgen: ruins: no room for %d more prisms and %d blocks\n", 358 - r.prisms10,
                    26 - r.blocks);
            exit(1);
        }
        // Near a site, thinning out away from it.
        const site &s = sites[size_t(rnd.next() * std::size(sites))];
        double a = rnd.between(0, 2 * M_PI), u = rnd.next(), v = rnd.next(), d = 4 + 14 * u * v;
        rubble(s.x + d * std::cos(a), s.z + d * std::sin(a), rnd.next());
    }
    if (r.prisms11 != 10) {
        fprintf(stderr, "meshgen: ruins: %d eleven-sided prisms, 10 wanted\n", r.prisms11);
        exit(1);
    }
    return finish_scenery("scenery_main", r.m, 8004, 14432, low_corner, high_corner, first, 1);
}
