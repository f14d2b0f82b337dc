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

// Reciprocal of the view depth: an affine function of the window depth, and
// of the screen position across any flat surface.
float inverse_depth(vec2 at)
{
    float d = texture2D(depthTex, at).a;
    return (FAR - d * (FAR - NEAR)) / (NEAR * FAR);
}

// How much a neighbour at offset (in pixels) counts: 1 on the pixel's own
// surface, falling to 0 at TOLERANCE of its depth away.
float edge_weight(vec2 offset, float i0, float scale)
{
    return max(0.0, 1.0 - abs(inverse_depth(uv + offset * dUV.xy) - i0) * scale);
}

float open_at(vec2 offset) { return texture2D(aoTex, uv + offset * dUV.xy).r; }

void main()
{
    float i0 = inverse_depth(uv);
    // Relative differences of depth and of its reciprocal agree for small ones.
    float scale = 1.0 / (TOLERANCE * i0);
    // The four side neighbours are weighed by their depth; a corner counts as
    // on the pixel's surface as far as both sides next to it are.
    float left = edge_weight(vec2(-1.0, 0.0), i0, scale);
    float right = edge_weight(vec2(1.0, 0.0), i0, scale);
    float down = edge_weight(vec2(0.0, -1.0), i0, scale);
    float up = edge_weight(vec2(0.0, 1.0), i0, scale);
    float sum = open_at(vec2(0.0, 0.0))
              + left * open_at(vec2(-1.0, 0.0)) + right * open_at(vec2(1.0, 0.0))
              + down * open_at(vec2(0.0, -1.0)) + up * open_at(vec2(0.0, 1.0))
              + min(left, down) * open_at(vec2(-1.0, -1.0)) + min(right, down) * open_at(vec2(1.0, -1.0))
              + min(left, up) * open_at(vec2(-1.0, 1.0)) + min(right, up) * open_at(vec2(1.0, 1.0));
    float weights = 1.0 + left + right + down + up
                  + min(left, down) + min(right, down) + min(left, up) + min(right, up);
    vec3 colour = texture2D(srcTex, uv).rgb;
    gl_FragColor = vec4(colour * (sum / weights), 1.0);
}
