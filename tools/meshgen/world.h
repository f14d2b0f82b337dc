// Where the scene puts things, as far as the scenery has to know: the camera's
// path and where it looks, the piano with its flying note balls, the drum kit,
// the nine figures and the crowd; and the lie of the land they stand on.
// World units throughout: the scenery meshes are modelled at 20 units per
// world unit and drawn scaled by 0.05 about the origin.
//
// Depends on: model.h.
// Threads: single-threaded tool.
#pragma once

#include "model.h"

#include <vector>

// A place the scenery must keep out of: the segment a..b widened by radius.
struct keep_out_capsule {
    dvec a, b;
    double radius;
    bool view;  // the space in front of the eye, not the eye itself
};

// An axis-aligned box the scenery must keep out of.
struct keep_out_box {
    dvec low, high;
};

// The camera's eye along its whole path, and the space just in front of it.
std::vector<keep_out_capsule> camera_keep_outs();
// The piano and its balls' flight, the drum kit, the crowd, and each figure
// above its feet (a pedestal may carry a figure).
std::vector<keep_out_box> object_keep_outs();

// Whether the box low..high (world units) is clear of every keep-out. A flat
// piece lying on the ground (paving) blocks no view: it need only keep clear
// of the eye and the objects.
bool clear_of_scene(dvec low, dvec high, bool flat = false);

// The camera: eye position and view direction.
struct camera_pose {
    dvec position, direction;
};
// The camera of key k (0 to 28) a fraction f of the way through its move;
// keys that hold their pose ignore f.
camera_pose camera_at(int key, double f);

// The piano group's place, and the drum kit's pieces.
extern const dvec piano_position;
extern const double piano_yaw;
struct drum_place {
    dvec position;
    double yaw, scale;
    bool cymbal, on_its_side;
};
extern const drum_place drum_places[7];

// The figures' places: position, yaw (degrees), scale, as the scene stands them.
struct figure_place {
    dvec position;
    double yaw, scale;
};
extern const figure_place figure_places[9];
// The world height of a figure's feet (the bottom of its trim).
double figure_feet(const figure_place &f);

// The ground: the height of the land at (x, z), world units.
double terrain_height(double x, double z);
// The ground's extents in world units.
extern const double ground_low_x, ground_high_x, ground_low_z, ground_high_z, ground_bottom, ground_top;
// Where the fortress stands, on its hill.
extern const dvec fortress_low, fortress_high;
// The fountain in the fortress courtyard: its middle (y unused), the radius
// and water level of its basin and of the bowl above it, world units. The
// ruins hold its stone and water, the fortress the rims round them; the
// scene's vertex stage gives the stone inside the basin's radius the water's
// colour.
extern const dvec fountain_centre;
extern const double fountain_basin_radius, fountain_basin_top, fountain_bowl_radius, fountain_bowl_top;

// Stops the tool unless every part of m (world units) is clear of the scene.
void require_clear_of_scene(const model &m, const char *what);

// Finishes a scenery mesh modelled in world units: scales it to 20 units per
// world unit, fits it to its extents (given in world units), makes its vertex
// nearest `first` in part `first_part` the first vertex, and rounds and
// checks it.
struct finished_mesh;
finished_mesh finish_scenery(const char *name, model &m, uint32_t vertices, uint32_t triangles, dvec low,
                             dvec high, dvec first, int first_part);
