// Small scenes with the show's projection, drawn in flat colours, that the
// occlusion tests and the post-process benchmark draw under the post-process.
//
// The room: a floor, a wall standing on it, a box resting on the floor (a
// contact all round its base) and a box floating eight units in front of the
// wall.
// The rolling ground: a field of gentle hills made of flat facets that meet
// in folds of up to about 22 degrees, as the scenery's ground does, seen from
// above so that it fills the window to its top edge, where it recedes at a
// grazing angle.
// The close-up: a row of long blocks (keys) on a floor with narrow gaps
// between them and raised blocks on two gaps on the left, seen from just above
// their tops: close, steep surfaces with creases along them.
#pragma once

enum stand_in_view { STAND_IN_ROOM, STAND_IN_ROLLING_GROUND, STAND_IN_CLOSE_UP };

// Clears and draws the scene into the window (colour and depth), then puts
// back the default and standard 2D state.
void stand_in_scene_draw(stand_in_view view = STAND_IN_ROOM);
// The window pixel (x, y counted from the bottom) of a point of the scene.
void stand_in_scene_project(double x, double y, double z, int *px, int *py,
                            stand_in_view view = STAND_IN_ROOM);
// The rolling ground's height at (x, z).
double stand_in_ground_height(double x, double z);
