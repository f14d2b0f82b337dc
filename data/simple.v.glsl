// The scene's vertex stage: hands the rim-light stage the eye-space position
// and normal of each vertex, its colour and its haze.
//
// A mesh drawn without normals comes with the zero normal (none): the drum
// and the cymbal, both round about their y axis with a radius near 0.87. Their
// rims and walls take the normal of a cylinder, straight out from the axis,
// and a few hundredths further in it turns upwards: the drum's shell turns
// from light to shade around it under a flat head, and the cymbal's cone
// lies face up with a rounded rim.
//
// The haze thickens towards the sky colour with the distance from the eye:
// slowly through the middle distance, then fully, so that the ground's edge,
// no nearer than 250 units to any of the camera's places, melts into the sky.
// It changes slowly enough across any triangle to be worked out per vertex.
//
// The stone of the courtyard fountain (the ruins' colour, within the basin's
// reach of its middle; only the scenery is modelled at that place) takes the
// water's colour: the ruins and the fortress are one colour each.
//
// Inputs: GL's built-in vertex position, normal, colour and matrices only.

#version 110

varying vec3 eye_position;
varying vec3 eye_normal;  // not unit length: the scene scales its models
varying vec4 vertex_colour;
varying float haze;       // 0 clear, 1 the sky colour

const float ROUND_RADIUS = 0.86;  // model units: out from here, a cylinder
const float HAZE_START = 90.0;    // world units from the eye
const float HAZE_RATE = 0.0016;   // per unit beyond the start
const float HAZE_MAX = 0.6;
const float FADE_START = 150.0;   // from here on to the sky colour itself
const float FADE_END = 240.0;
const vec2 FOUNTAIN = vec2(1832.0, -60.0);  // model units, x and z
const float FOUNTAIN_REACH = 54.0;          // model units, just past the basin
const vec3 WATER = vec3(0.36, 0.72, 0.84);

void main()
{
    eye_position = (gl_ModelViewMatrix * gl_Vertex).xyz;
    float up = 20.0 * max(ROUND_RADIUS - length(gl_Vertex.xz), 0.0);
    vec3 normal = dot(gl_Normal, gl_Normal) > 0.0 ? gl_Normal : vec3(gl_Vertex.x, up, gl_Vertex.z);
    eye_normal = gl_NormalMatrix * normal;
    vertex_colour = gl_Color;
    vec2 from_fountain = gl_Vertex.xz - FOUNTAIN;
    if (dot(from_fountain, from_fountain) < FOUNTAIN_REACH * FOUNTAIN_REACH && gl_Color.b > 0.5)
        vertex_colour.rgb = WATER;
    float distance = length(eye_position);
    float slow = min(max(distance - HAZE_START, 0.0) * HAZE_RATE, HAZE_MAX);
    float fade = clamp((distance - FADE_START) * (1.0 / (FADE_END - FADE_START)), 0.0, 1.0);
    haze = slow + (1.0 - slow) * fade * fade;
    gl_Position = ftransform();
}
