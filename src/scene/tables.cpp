// The scene's compiled-in tables and the start-up step of the timeline state.
//
// Owns: camera_keys, figure_placements, piano_placement, mesh_colour_table.
// Depends on: vec3, tempo (beat_to_seconds), sys (the default window size,
// for the aspect ratio).
// Threads: main thread only.
#include "scene/tables.h"

#include "scene/tempo.h"
#include "sys.h"

namespace {

constexpr vec3 ZERO(0, 0, 0);
constexpr vec3 PLUS_Z(0, 0, 1);

// A key that holds or moves towards the next key: no end pose of its own.
constexpr camera_key key(float time, int32_t flags, vec3 position, vec3 direction)
{
    return camera_key{time, flags, position, direction, ZERO, ZERO};
}

constexpr int32_t HOLD = CAMERA_KEY_WARPED | CAMERA_KEY_MARKER;
constexpr int32_t WARP_TO_NEXT = CAMERA_KEY_WARPED | CAMERA_KEY_TO_NEXT;
constexpr int32_t WARP_TO_END = CAMERA_KEY_WARPED | CAMERA_KEY_TO_END;
constexpr int32_t TO_NEXT = CAMERA_KEY_TO_NEXT;
constexpr int32_t TO_END = CAMERA_KEY_TO_END;

constexpr vec3 colour_bytes(int r, int g, int b)
{
    return vec3(float(r) / 255.0f, float(g) / 255.0f, float(b) / 255.0f);
}

}  // namespace

// The keys begin on musical positions, each the float32 start of its bar and
// beat: the show's timing is tied to these exact values (key 20 begins at
// 60.000004, not 60).
const camera_key camera_keys[CAMERA_KEY_COUNT] = {
    // One held shot per bar for the first eight bars.
    key(beat_to_seconds(1, 1), HOLD, vec3(78.227432f, 52.801651f, -36.275524f), vec3(-0.497190f, -0.364255f, 0.787477f)),
    key(beat_to_seconds(2, 1), HOLD, vec3(30.411896f, 44.957375f, 3.539048f), vec3(0.808145f, -0.588737f, -0.017033f)),
    key(beat_to_seconds(3, 1), HOLD, vec3(49.786556f, 55.407375f, 29.077387f), vec3(-0.529221f, -0.602956f, -0.596966f)),
    key(beat_to_seconds(4, 1), HOLD, vec3(-8.361452f, 43.411762f, 65.437317f), vec3(0.767270f, -0.092378f, -0.634636f)),
    key(beat_to_seconds(5, 1), HOLD, vec3(16.959259f, 1.671107f, 10.237740f), vec3(-0.240675f, 0.052536f, -0.969183f)),
    key(beat_to_seconds(6, 1), HOLD, vec3(3.502222f, 1.551427f, 7.755249f), vec3(0.692034f, 0.069299f, -0.718531f)),
    key(beat_to_seconds(7, 1), HOLD, vec3(-5.387381f, 13.247088f, 19.075567f), vec3(-0.611303f, -0.708820f, -0.351970f)),
    key(beat_to_seconds(8, 1), HOLD, vec3(-14.395895f, 0.284220f, 16.164253f), vec3(-0.497489f, 0.644433f, -0.580699f)),
    // Moves in beat-warped surges.
    key(beat_to_seconds(9, 1), WARP_TO_NEXT, vec3(43.965492f, 10.140136f, 41.456329f), vec3(-0.950081f, -0.192844f, 0.245270f)),
    key(beat_to_seconds(10, 1), WARP_TO_NEXT, vec3(34.420139f, 8.436150f, 51.840446f), vec3(-0.941067f, -0.233681f, -0.244511f)),
    key(beat_to_seconds(11, 1), WARP_TO_NEXT, vec3(17.993807f, 7.244488f, 56.582333f), vec3(-0.296189f, -0.074991f, -0.952181f)),
    key(beat_to_seconds(12, 1), WARP_TO_NEXT, vec3(5.725242f, 5.750351f, 42.406277f), vec3(0.577874f, -0.080735f, -0.812123f)),
    {beat_to_seconds(13, 1), WARP_TO_END, vec3(0.010626f, 4.045671f, 22.664537f), vec3(-0.860344f, -0.153675f, -0.485997f),
     vec3(12.421137f, 4.649255f, 6.639934f), vec3(-0.965521f, -0.254676f, 0.053933f)},
    key(beat_to_seconds(15, 1), WARP_TO_NEXT, vec3(-69.309219f, 8.886511f, -29.354277f), vec3(0.737466f, -0.581561f, 0.343409f)),
    // Key 14 shares its time with key 15: never current, only key 13's target.
    key(beat_to_seconds(22, 1), WARP_TO_NEXT, vec3(-70.410744f, 8.198628f, 7.928988f), vec3(0.774657f, -0.574346f, -0.264639f)),
    // Plain moves with cuts between them.
    key(beat_to_seconds(22, 1), TO_NEXT, vec3(75.615448f, 15.972114f, 21.074806f), vec3(-0.663061f, -0.657817f, -0.357249f)),
    key(beat_to_seconds(23, 2), TO_NEXT, vec3(73.877190f, 15.282948f, 1.876928f), vec3(-0.324263f, -0.581562f, 0.746083f)),
    key(beat_to_seconds(25, 1), TO_NEXT, vec3(73.932289f, 16.899275f, -3.663640f), vec3(-0.586906f, -0.644433f, 0.490150f)),
    key(beat_to_seconds(26, 1), TO_NEXT, vec3(73.399506f, 17.980211f, 9.730219f), vec3(-0.575249f, -0.702681f, -0.418723f)),
    key(beat_to_seconds(32, 3), TO_NEXT, vec3(71.810089f, 16.903656f, -9.031434f), vec3(-0.623730f, -0.616988f, 0.479882f)),
    key(beat_to_seconds(32, 4), TO_NEXT, vec3(73.914719f, 15.368471f, 4.172862f), vec3(-0.623730f, -0.616988f, 0.479882f)),
    {beat_to_seconds(33, 1), TO_END, vec3(71.810089f, 16.903656f, -9.031434f), vec3(-0.623730f, -0.616988f, 0.479882f),
     vec3(76.086891f, 15.783699f, 13.474648f), vec3(-0.746769f, -0.462632f, -0.477816f)},
    {beat_to_seconds(35, 1), TO_END, vec3(16.043331f, 6.384520f, -17.946695f), vec3(0.187065f, -0.616988f, 0.764417f),
     vec3(12.049572f, 6.401697f, -15.575071f), vec3(0.684313f, -0.595868f, 0.420307f)},
    {beat_to_seconds(38, 3), TO_END, vec3(74.747864f, 16.469944f, 13.675030f), vec3(-0.827097f, -0.559800f, 0.050344f),
     vec3(75.062111f, 17.001272f, 5.688618f), vec3(-0.826249f, -0.559800f, 0.062744f)},
    // Key 24 shares its time with key 25: it only closes key 23's span.
    {beat_to_seconds(39, 2), CAMERA_KEY_MARKER, ZERO, PLUS_Z, ZERO, PLUS_Z},
    key(beat_to_seconds(39, 2), TO_NEXT, vec3(92.574669f, 22.326912f, -32.891396f), vec3(0.009706f, -0.996317f, -0.085198f)),
    key(beat_to_seconds(41, 4), TO_NEXT, vec3(93.777885f, 22.830635f, -8.583081f), vec3(0.008862f, -0.959885f, -0.280255f)),
    key(beat_to_seconds(43, 4), TO_NEXT, vec3(88.023087f, 39.457790f, 20.715246f), vec3(0.024442f, -0.975610f, -0.218147f)),
    // Key 28 is only key 27's target; key 29's earlier time leaves its span empty.
    key(beat_to_seconds(46, 2.5f), TO_NEXT, vec3(87.569435f, 41.849525f, 21.729601f), vec3(0.006563f, -0.959880f, -0.280335f)),
    {14.0f, CAMERA_KEY_MARKER, ZERO, PLUS_Z, ZERO, PLUS_Z},
};

// Position, yaw in degrees about +y, uniform scale.
const placement figure_placements[FIGURE_COUNT] = {
    {vec3(6.386373f, 0.595873f, 0.734714f), 18.004410f, 1.000000f},
    {vec3(18.291731f, 0.547462f, 2.867842f), -24.026670f, 1.000000f},
    {vec3(-20.967678f, 1.233752f, 13.978554f), 96.049973f, 2.000000f},
    {vec3(-15.471936f, -1.059118f, 10.932935f), 63.038147f, 0.533113f},
    {vec3(-16.284063f, 0.111107f, 22.447229f), 123.073097f, 0.533113f},
    {vec3(6.147131f, 11.317574f, 59.579948f), 129.050262f, 1.000000f},
    {vec3(3.870656f, 10.487586f, 49.454025f), 81.036613f, 0.559782f},
    {vec3(20.928707f, 7.255431f, 45.445251f), 24.005510f, 0.559782f},
    {vec3(20.873569f, 11.791292f, 60.444855f), 174.085342f, 1.333497f},
};

const placement piano_placement = {vec3(65.787941f, 10.138968f, 9.614552f), 96.042786f, 1.000000f};

const vec3 mesh_colour_table[COLOUR_COUNT] = {
    colour_bytes(255, 255, 255),  // jumper, white part
    colour_bytes(254, 186, 223),  // jumper, body
    colour_bytes(68, 52, 41),     // figure trim
    colour_bytes(174, 75, 10),    // figure shell
    colour_bytes(68, 52, 41),     // figure, pulsing parts
    colour_bytes(195, 124, 21),   // scenery, high and tall parts
    colour_bytes(244, 217, 144),  // scenery, main
    colour_bytes(185, 165, 96),   // scenery, ground
    colour_bytes(144, 235, 246),  // clear colour
};

void scene_tables_init()
{
    aspect_ratio = float(screen_width) / float(screen_height);
    free_camera.position = vec3(0, 0, 0);
}
