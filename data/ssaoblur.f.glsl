#version 110
#extension GL_ARB_derivative_control : enable
// Smooths the occlusion over the 3 x 3 block of pixels whose taps it was made
// from and lays it over the scene's colours, so that the tap pattern leaves
// neither grain nor pattern behind. A neighbour counts for nothing where it
// lies on another surface, so that nothing bleeds across an edge: the window
// depth runs on linearly across any flat surface however steep, so a side
// neighbour belongs to the pixel's surface as far as its step in depth is no
// larger than the step to the opposite neighbour. Output alpha 1: the result
// replaces the frame.
//
// Lookups are most of the cost on the software renderer. Where fine
// derivatives are at hand, each pixel looks up only its own texel and those
// on the outer side of its 2 x 2 shading group, and takes the inner
// neighbours from the other pixels of the group: four occlusion and three
// depth lookups instead of nine and five, for the same result.

uniform vec4 dUV;            // (1 / W, 1 / H, 0, 0)
uniform sampler2D depthTex;  // unit 0: the window's depth, in alpha
uniform sampler2D aoTex;     // unit 1: the openness, in red
uniform sampler2D srcTex;    // unit 2: the scene's colours

varying vec2 uv;

const float NEAR = 1.0;
const float FAR = 1000.0;
// A side neighbour whose view depth steps this share of the pixel's further
// than the opposite neighbour's lies on another surface and counts for nothing.
const float TOLERANCE = 0.03;

float depth_at(vec2 offset) { return texture2D(depthTex, uv + offset * dUV.xy).a; }
float open_at(vec2 offset) { return texture2D(aoTex, uv + offset * dUV.xy).r; }

#ifdef GL_ARB_derivative_control
// A fine derivative is the difference between the two pixels of the group
// next to each other in that direction, right minus left and top minus
// bottom; `outer` points away from the partner (-1 or 1 on each axis).
float across_x(float value, vec2 outer) { return value - outer.x * dFdxFine(value); }
float across_y(float value, vec2 outer) { return value - outer.y * dFdyFine(value); }
#endif

void main()
{
    float d0 = depth_at(vec2(0.0, 0.0));
    float open = open_at(vec2(0.0, 0.0));
    // The four sides and the four corners, in matching order: sides x, x', y,
    // y' and corners (x, y), (x', y), (x, y'), (x', y').
    vec4 sides;
    vec4 side_open;
    vec4 corner_open;
#ifdef GL_ARB_derivative_control
    // Which way is out: the column's parity changes towards the partner, so
    // this holds wherever the groups start.
    vec2 parity = mod(floor(gl_FragCoord.xy), 2.0);
    vec2 outer = (2.0 * parity - 1.0) * vec2(dFdxFine(parity.x), dFdyFine(parity.y));
    float open_x = open_at(vec2(outer.x, 0.0));
    float open_y = open_at(vec2(0.0, outer.y));
    float open_inner_x = across_x(open, outer);
    sides = vec4(depth_at(vec2(outer.x, 0.0)), across_x(d0, outer),
                 depth_at(vec2(0.0, outer.y)), across_y(d0, outer));
    side_open = vec4(open_x, open_inner_x, open_y, across_y(open, outer));
    corner_open = vec4(open_at(outer), across_x(open_y, outer),
                       across_y(open_x, outer), across_y(open_inner_x, outer));
#else
    // Left, right, below, above.
    sides = vec4(depth_at(vec2(-1.0, 0.0)), depth_at(vec2(1.0, 0.0)),
                 depth_at(vec2(0.0, -1.0)), depth_at(vec2(0.0, 1.0)));
    side_open = vec4(open_at(vec2(-1.0, 0.0)), open_at(vec2(1.0, 0.0)),
                     open_at(vec2(0.0, -1.0)), open_at(vec2(0.0, 1.0)));
    corner_open = vec4(open_at(vec2(-1.0, -1.0)), open_at(vec2(1.0, -1.0)),
                       open_at(vec2(-1.0, 1.0)), open_at(vec2(1.0, 1.0)));
#endif

    // The reciprocal of the view depth is affine in the window depth d, so a
    // relative difference of view depth is a difference of d times this.
    float scale = (FAR - NEAR) / ((FAR - d0 * (FAR - NEAR)) * TOLERANCE);
    // Sides are weighed by how much further their depth steps than the
    // opposite side's; a corner counts as on the pixel's surface as far as
    // both sides next to it are.
    vec4 steps = abs(sides - d0);
    vec4 side_weights = max(1.0 - max(steps - steps.yxwz, 0.0) * scale, 0.0);
    vec4 corner_weights = min(side_weights.xyxy, side_weights.zzww);
    float sum = open + dot(side_weights, side_open) + dot(corner_weights, corner_open);
    float weights = 1.0 + dot(side_weights + corner_weights, vec4(1.0));
    vec3 colour = texture2D(srcTex, uv).rgb;
    // The sky, where nothing was drawn, stays as it is, also in a gap between
    // two things whose depths step alike.
    float open_here = d0 < 1.0 ? sum / weights : 1.0;
    gl_FragColor = vec4(colour * open_here, 1.0);
}
