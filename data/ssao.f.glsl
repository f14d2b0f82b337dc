#version 110
// Ambient occlusion from the depth buffer alone. For a flat surface the
// reciprocal of the view depth is an affine function of the screen position,
// so for a pair of taps mirrored about the pixel it averages to the pixel's
// own: flat ground and walls, however tilted, receive nothing. Where the pixel
// lies behind the line through such a pair, in a crease or where something
// stands on it, the depth it lacks is its occlusion, weighted down with the
// distance to what occludes: something far in front of the pixel does not
// touch it and casts no halo on it.
//
// Two pairs of taps per pixel, turned and spaced by the pixel's place in a
// 3 x 3 pattern, so that each 3 x 3 block of pixels holds 18 directions and
// distances; the blur averages such a block, which leaves neither the pattern
// nor noise behind. Output: the openness (1 open, 0 fully occluded) in red,
// alpha 1.

uniform vec4 ScreenRes;      // (W, H, W / H as an integer, H / W)
uniform vec4 ScreenInv;      // (1 / W, 1 / H, 0, 0)
uniform vec4 dUV;            // (1 / W, 1 / H, 0, 0)
uniform sampler2D depthTex;  // unit 0: the window's depth, in alpha

varying vec2 uv;

const float NEAR = 1.0;
const float FAR = 1000.0;
const float FOCAL = 1.1917536;   // 1 / tan(40 degrees): the scene's 80-degree field of view
const float RADIUS = 1.0;        // world units around the pixel that can occlude it
const float MAX_PIXELS = 40.0;   // close up the radius shrinks rather than the taps scatter
const float STRENGTH = 3.5;
// Depth lacking in proportion to the reach below this counts as flat: the
// shallow folds between the ground's facets are no creases.
const float FOLD = 0.2;

// Reciprocal of the view depth at a point of the window.
float inverse_depth(vec2 at)
{
    float d = texture2D(depthTex, at).a;
    return (FAR - d * (FAR - NEAR)) / (NEAR * FAR);
}

// One mirrored pair at offset (pixels) from the pixel at depth z0, where one
// pixel spans world units. Its weight falls with the distance to the nearer
// tap and is gone at RADIUS: far taps fade out smoothly, and what stands
// well in front of the pixel casts nothing on it.
float pair_occlusion(vec2 offset, float z0, float world)
{
    vec2 step = offset * ScreenInv.xy;
    float reach = length(offset) * world;
    float za = 1.0 / inverse_depth(uv + step);
    float zb = 1.0 / inverse_depth(uv - step);
    float in_front = max(z0 - min(za, zb), 0.0);
    float weight = clamp(1.0 - (reach * reach + in_front * in_front) / (RADIUS * RADIUS), 0.0, 1.0);
    za = max(za, z0 - reach);
    zb = max(zb, z0 - reach);
    // Depth the pixel lies behind the line through both taps.
    float lack = z0 - 2.0 * za * zb / (za + zb);
    return clamp((lack / reach - FOLD) / (1.0 - FOLD), 0.0, 1.0) * weight;
}

void main()
{
    float d0 = texture2D(depthTex, uv).a;
    if (d0 >= 1.0) {
        gl_FragColor = vec4(1.0, 1.0, 1.0, 1.0);  // nothing drawn here: open sky
        return;
    }
    float z0 = NEAR * FAR / (FAR - d0 * (FAR - NEAR));

    // The pixel's place in the 3 x 3 pattern turns its taps and sets their
    // distances.
    vec2 pixel = floor(uv / dUV.xy);
    float cell = mod(pixel.x, 3.0) + 3.0 * mod(pixel.y, 3.0);
    float angle = cell * (1.5707963 / 9.0);
    float spread = fract(cell * 0.618034 + 0.1);

    float world = z0 / (FOCAL * 0.5 * ScreenRes.y);
    float radius = min(RADIUS / world, MAX_PIXELS);

    // Two directions at right angles.
    vec2 direction = vec2(cos(angle), sin(angle));
    float occlusion = 0.0;
    for (int i = 0; i < 2; i++) {
        float share = (float(i) + spread) / 2.0;  // of the radius, in (0, 1)
        occlusion += pair_occlusion(direction * max(radius * share, 1.0), z0, world);
        direction = vec2(-direction.y, direction.x);
    }
    float open = clamp(1.0 - STRENGTH * occlusion / 2.0, 0.0, 1.0);
    gl_FragColor = vec4(open, open, open, 1.0);
}
