#version 110
// Ambient occlusion from the depth buffer alone. For a flat surface the
// reciprocal of the view depth is an affine function of the screen position,
// so for a pair of taps mirrored about the pixel it averages to the pixel's
// own: flat ground and walls, however tilted, receive nothing. Where the pixel
// lies behind the line through such a pair, in a crease or where something
// stands on it, the depth it lacks is its occlusion. The occlusion fades with
// the distance to what occludes, the tap that stands out of the pixel's own
// surface: something far in front of the pixel does not touch it and casts
// no halo on it.
//
// Two pairs of taps per pixel, turned and spaced by the pixel's place in a
// 3 x 3 pattern, so that each 3 x 3 block of pixels holds 18 directions and
// distances; the blur averages such a block, which leaves neither the pattern
// nor noise behind. Output: the openness (1 open, 0 fully occluded) in red,
// alpha 1.
//
// The software renderer runs every instruction here for every pixel of every
// frame, branches included: the arithmetic is kept to multiplies and adds
// where a division, a root or a sine would give the same.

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

// Reciprocal of the view depth at a point of the window: affine in the
// window depth.
float inverse_depth(vec2 at)
{
    return texture2D(depthTex, at).a * ((NEAR - FAR) / (NEAR * FAR)) + 1.0 / NEAR;
}

// A turn by 0, 1 or 2 steps of `step` radians as (cos, sin): the parabola
// through the three values, exact at whole steps.
vec2 turn(float steps, float step)
{
    vec2 one = vec2(cos(step), sin(step));
    vec2 two = vec2(cos(2.0 * step), sin(2.0 * step));
    vec2 curve = (two - 2.0 * one + vec2(1.0, 0.0)) * 0.5;
    vec2 slant = one - vec2(1.0, 0.0) - curve;
    return vec2(1.0, 0.0) + steps * (slant + steps * curve);
}

// One mirrored pair at `distance` pixels along `direction` (unit length),
// `step` in texture coordinates, from the pixel at depth z0, where one pixel
// spans `world` units.
// slope is how the reciprocal depth of the pixel's own surface changes per
// pixel: of the two taps, the one that stands out further in front of that
// surface is what occludes, and its weight fades with its distance from the
// pixel and is gone at RADIUS, so that what floats well in front of the pixel
// casts no halo on it.
float pair_occlusion(vec2 direction, float distance, vec2 step, float z0, float world, vec2 slope)
{
    float reach = distance * world;
    float ia = inverse_depth(uv + step);
    float ib = inverse_depth(uv - step);
    float rise = dot(slope, direction) * distance;
    float occluder = (ia - rise) > (ib + rise) ? ia : ib;  // the further out of the surface
    float gap = z0 - 1.0 / occluder;
    float weight = max(1.0 - (reach * reach + gap * gap) * (1.0 / (RADIUS * RADIUS)), 0.0);
    // Taps nearer than the reach count at the reach. In reciprocals the
    // nearer depth is the larger value, and the depth on the line through the
    // taps is twice the reciprocal of their sum.
    float nearest = 1.0 / (z0 - reach);
    float lack = z0 - 2.0 / (min(ia, nearest) + min(ib, nearest));
    float open_share = lack / (reach * (1.0 - FOLD)) - FOLD / (1.0 - FOLD);
    return clamp(open_share, 0.0, 1.0) * weight;
}

void main()
{
    // The pixel's surface, from its neighbours: the reciprocal depth is
    // affine across a flat surface.
    float i0 = inverse_depth(uv);
    vec2 slope = vec2(dFdx(i0), dFdy(i0));
    float z0 = 1.0 / i0;

    // The pixel's place in the 3 x 3 pattern turns its taps and sets their
    // distances: a turn of 10 degrees a column and 30 degrees a row.
    vec2 pixel = floor(uv * ScreenRes.xy);
    vec2 place = pixel - 3.0 * floor(pixel * (1.0 / 3.0));
    float cell = place.x + 3.0 * place.y;
    float spread = fract(cell * 0.618034 + 0.1);
    vec2 column = turn(place.x, 0.17453293);
    vec2 row = turn(place.y, 0.52359878);
    vec2 direction = vec2(column.x * row.x - column.y * row.y, column.x * row.y + column.y * row.x);

    float world = z0 * (1.0 / (FOCAL * 0.5 * ScreenRes.y));
    float radius = min(RADIUS / world, MAX_PIXELS);

    // Two directions at right angles, each at its share of the radius.
    vec2 across = vec2(-direction.y, direction.x);
    float near_distance = max(radius * (spread * 0.5), 1.0);
    float far_distance = max(radius * ((1.0 + spread) * 0.5), 1.0);
    float occlusion = pair_occlusion(direction, near_distance, direction * near_distance * ScreenInv.xy,
                                     z0, world, slope)
                    + pair_occlusion(across, far_distance, across * far_distance * dUV.xy,
                                     z0, world, slope);
    float open = clamp(1.0 - STRENGTH * 0.5 * occlusion, 0.0, 1.0);

    // Open sky, where nothing was drawn, and outlines, where the depth jumps
    // and the pixel has no surface to speak of, stay open.
    if (i0 < 1.001 / FAR || max(abs(slope.x), abs(slope.y)) > 0.05 * i0)
        open = 1.0;
    gl_FragColor = vec4(open, open, open, 1.0);
}
