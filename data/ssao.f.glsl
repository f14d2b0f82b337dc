#version 110
// Ambient occlusion from the depth buffer alone. Each pixel rebuilds, in the
// eye's space, its own point and two pairs of taps mirrored about it, at right
// angles to each other. The chords between the taps of each pair span the
// surface around the pixel and give its normal; how high the taps rise over
// that surface, as the sines of their elevations, is the occlusion: nothing
// on a flat surface, where they lie on it, and most in a crease or where
// something stands on the surface. Measured against the surface itself, the
// rise is the same whatever the slant it is seen at, so the gentle folds of
// the ground stay open even at a grazing angle: a crease counts from a turn
// of 45 degrees and in full at a right angle. The occlusion fades with the
// taps' distances and is gone at RADIUS (FAR_REACH times that for the further
// tap, which on a surface seen at a slant lies further than it looks):
// something far in front of the pixel does not touch it and casts no halo.
// The darkening grows with the occlusion at first and then ever more slowly
// towards MAX_DARKENING: a crease, a contact or a ball passing close behind
// another is shaded, never inked, and a deep crease does not stand out from
// the shading around it as a hard line or as the blocks of the tap pattern.
//
// The two pairs are turned and spaced by the pixel's place in a 3 x 3
// pattern, so that each 3 x 3 block of pixels holds 18 directions and
// distances; the blur averages such a block. The taps fall on whole pixels,
// mirrored exactly, so that a flat surface gives exactly nothing at any
// slant, and never beyond the window's edge: a pair that would reach out of
// the window is pulled in to fit, since what lies beyond is unknown. Output:
// the openness (1 open, 0 fully occluded) in red, alpha 1.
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
const float FAR_REACH = 1.5;     // the further tap of a pair may lie this many radii away
const float MAX_PIXELS = 40.0;   // close up the radius shrinks rather than the taps scatter
const float STRENGTH = 10.0;       // darkening per unit of occlusion, where it is slight
const float MAX_DARKENING = 0.45;  // the share of a pixel's light the darkening tends to
// A crease between two surfaces raises the taps over the surface through the
// pixel by half the angle the surfaces turn through: FOLD at 45 degrees, what
// the ground's folds stay below, RIGHT_ANGLE at 90.
const float FOLD = 0.38268343;         // sin(22.5 degrees)
const float RIGHT_ANGLE = 0.70710678;  // sin(45 degrees)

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

// The two taps `pixels` whole pixels either side of the pixel, as vectors
// from its point, (ray, -1) * z0: `ray` is the pixel's eye ray at view depth
// 1 and `pixel_ray` how far it moves per pixel.
void taps(vec2 pixels, vec2 ray, float z0, float pixel_ray, out vec3 a, out vec3 b)
{
    vec2 offset = pixels * dUV.xy;
    vec2 along = pixels * pixel_ray;
    float za = 1.0 / inverse_depth(uv + offset);
    float zb = 1.0 / inverse_depth(uv - offset);
    a = vec3(ray * (za - z0) + along * za, z0 - za);
    b = vec3(ray * (zb - z0) - along * zb, z0 - zb);
}

// The occlusion of a pair of taps: how high both rise over the surface
// (sines of their elevations), less what a fold gives, faded with their
// distances. `normal` need not be unit length: `scale` makes it so and turns
// it towards the eye, and halves the sum.
float pair_occlusion(vec3 a, vec3 b, vec3 normal, float scale)
{
    vec2 lengths = vec2(dot(a, a), dot(b, b));
    // A root and a division are fewer instructions than the software
    // renderer's refined reciprocal root.
    vec2 inverse = 1.0 / sqrt(lengths + 1.0e-20);
    // The chord between the taps lies in the surface, so both stand the same
    // height over it.
    float rise = scale * dot(a, normal) * (inverse.x + inverse.y);
    float crease = clamp((rise - FOLD) * (1.0 / (RIGHT_ANGLE - FOLD)), 0.0, 1.0);
    // Seen at a slant, the taps on a surface lie further apart than across
    // the window: the further tap may reach up to FAR_REACH times the radius.
    float nearer = min(lengths.x, lengths.y), further = max(lengths.x, lengths.y);
    float weight = max(1.0 - nearer * (1.0 / (RADIUS * RADIUS)), 0.0)
                 * max(1.0 - further * (1.0 / (FAR_REACH * FAR_REACH * RADIUS * RADIUS)), 0.0);
    return crease * weight;
}

void main()
{
    float i0 = inverse_depth(uv);
    float z0 = 1.0 / i0;

    // The pixel's place in the 3 x 3 pattern turns its taps and sets their
    // distances: a turn of 10 degrees a column and 30 degrees a row.
    vec2 centre = uv * ScreenRes.xy;  // in pixels, on a pixel's centre
    vec2 pixel = floor(centre);
    vec2 place = pixel - 3.0 * floor(pixel * (1.0 / 3.0));
    float cell = place.x + 3.0 * place.y;
    float spread = fract(cell * 0.618034 + 0.1);
    vec2 column = turn(place.x, 0.17453293);
    vec2 row = turn(place.y, 0.52359878);
    vec2 direction = vec2(column.x * row.x - column.y * row.y, column.x * row.y + column.y * row.x);
    vec2 across = vec2(-direction.y, direction.x);

    // RADIUS in pixels at the pixel's depth.
    float radius = min(i0 * (RADIUS * FOCAL * 0.5) * ScreenRes.y, MAX_PIXELS);
    float near_distance = max(radius * (spread * 0.5), 1.0);
    float far_distance = max(radius * ((1.0 + spread) * 0.5), 1.0);
    // Whole pixels, pulled in on either axis so that both taps stay in the
    // window: the pixels to the nearer edge (an absolute value costs the
    // software renderer less than a min).
    vec2 margin = (0.5 * ScreenRes.xy - 0.5) - abs(centre - 0.5 * ScreenRes.xy);
    vec2 near_pixels = clamp(floor(direction * near_distance + 0.5), -margin, margin);
    vec2 far_pixels = clamp(floor(across * far_distance + 0.5), -margin, margin);

    // The eye ray through the pixel at view depth 1 is (ray, -1); it moves
    // the same on either axis per pixel.
    float pixel_ray = ScreenInv.y * (2.0 / FOCAL);
    vec2 ray = (centre - 0.5 * ScreenRes.xy) * pixel_ray;

    vec3 a, b, c, d;
    taps(near_pixels, ray, z0, pixel_ray, a, b);
    taps(far_pixels, ray, z0, pixel_ray, c, d);
    // The chords between the taps of each pair span the surface around the
    // pixel: its normal, by length and side put right in `scale`.
    vec3 normal = cross(a - b, c - d);
    float inverse_length = 1.0 / sqrt(dot(normal, normal) + 1.0e-30);
    float toward = (dot(normal.xy, ray) - normal.z) * inverse_length;
    float scale = (toward < 0.0 ? 0.5 : -0.5) * inverse_length;
    float occlusion = pair_occlusion(a, b, normal, scale) + pair_occlusion(c, d, normal, scale);
    // Seen edge-on, where the surface turns away at an outline, a line of
    // pixels runs almost along the surface and tells nothing of its shape:
    // the occlusion fades out as the surface turns from about 84 to 87
    // degrees away from the eye (squared cosines 0.01 to 0.0025, against the
    // ray's squared length, 1 to 2).
    occlusion *= clamp((toward * toward - 0.0025 * (dot(ray, ray) + 1.0)) * 133.0, 0.0, 1.0);
    // Between 1 and 1 - MAX_DARKENING: the darkening x / (1 + x / MAX_DARKENING)
    // rises as x at first and levels off below MAX_DARKENING.
    float darkening = occlusion * (STRENGTH * 0.5);
    float open = 1.0 - darkening / (1.0 + darkening * (1.0 / MAX_DARKENING));

    // Open sky, where nothing was drawn, stays open.
    if (i0 < 1.001 / FAR)
        open = 1.0;
    gl_FragColor = vec4(open, open, open, 1.0);
}
