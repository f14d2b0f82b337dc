#version 110
// Smooths the occlusion over the 3 x 3 block of pixels whose taps it was made
// from, weighting each neighbour by how near its depth lies to the pixel's so
// that nothing bleeds across an edge, and lays it over the scene's colours.
// Output alpha 1: the result replaces the frame.

uniform vec4 dUV;            // (1 / W, 1 / H, 0, 0)
uniform sampler2D depthTex;  // unit 0: the window's depth, in alpha
uniform sampler2D aoTex;     // unit 1: the openness, in red
uniform sampler2D srcTex;    // unit 2: the scene's colours

varying vec2 uv;

const float NEAR = 1.0;
const float FAR = 1000.0;
// A neighbour whose view depth differs from the pixel's by this share of it
// lies on another surface and counts for nothing.
const float TOLERANCE = 0.05;

float depth_at(vec2 offset) { return texture2D(depthTex, uv + offset * dUV.xy).a; }
float open_at(vec2 offset) { return texture2D(aoTex, uv + offset * dUV.xy).r; }

void main()
{
    // The reciprocal of the view depth is affine in the window depth d, so a
    // relative difference of view depth is a difference of d times this.
    float d0 = depth_at(vec2(0.0, 0.0));
    float scale = (FAR - NEAR) / ((FAR - d0 * (FAR - NEAR)) * TOLERANCE);
    // Left, right, below, above: weighed by their depth; a corner counts as
    // on the pixel's surface as far as both sides next to it are.
    vec4 sides = vec4(depth_at(vec2(-1.0, 0.0)), depth_at(vec2(1.0, 0.0)),
                      depth_at(vec2(0.0, -1.0)), depth_at(vec2(0.0, 1.0)));
    vec4 side_weights = max(1.0 - abs(sides - d0) * scale, 0.0);
    vec4 corner_weights = min(side_weights.xyxy, side_weights.zzww);
    vec4 side_open = vec4(open_at(vec2(-1.0, 0.0)), open_at(vec2(1.0, 0.0)),
                          open_at(vec2(0.0, -1.0)), open_at(vec2(0.0, 1.0)));
    vec4 corner_open = vec4(open_at(vec2(-1.0, -1.0)), open_at(vec2(1.0, -1.0)),
                            open_at(vec2(-1.0, 1.0)), open_at(vec2(1.0, 1.0)));
    float sum = open_at(vec2(0.0, 0.0)) + dot(side_weights, side_open) + dot(corner_weights, corner_open);
    float weights = 1.0 + dot(side_weights + corner_weights, vec4(1.0));
    vec3 colour = texture2D(srcTex, uv).rgb;
    gl_FragColor = vec4(colour * (sum / weights), 1.0);
}
