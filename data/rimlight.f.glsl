// The scene's fragment stage: a soft key light from above and in front of the
// camera, a little light from all around, a warm rim where a surface turns
// away from the eye, and distance haze towards the sky colour. Alpha is the
// vertex colour's. Meshes drawn without normals come with the zero normal and
// are lit by their faces' own normals, from how the position changes from
// pixel to pixel.

#version 110

varying vec3 eye_position;
varying vec3 eye_normal;
varying vec4 vertex_colour;

const vec3 LIGHT = vec3(-0.301, 0.622, 0.723);  // unit length, eye space
const float AMBIENT = 0.40;
const float DIFFUSE = 0.62;
const vec3 RIM_LIGHT = vec3(1.0, 0.96, 0.86);
const float RIM_STRENGTH = 0.55;
const vec3 SKY = vec3(0.5647059, 0.92156863, 0.9647059);  // the clear colour
const float HAZE_START = 90.0;    // world units from the eye
const float HAZE_RATE = 0.0016;   // per unit beyond the start
const float HAZE_MAX = 0.6;
// Beyond the middle distance the haze thickens to the sky colour itself, so
// that the ground's edge, no nearer than 250 units to any of the camera's
// places, melts into the sky.
const float FADE_START = 150.0;
const float FADE_END = 240.0;

void main()
{
    vec3 face = cross(dFdx(eye_position), dFdy(eye_position));
    vec3 n = normalize(dot(eye_normal, eye_normal) > 1.0e-12 ? eye_normal : face);
    float distance = length(eye_position);
    vec3 v = -eye_position / distance;
    // Faces are drawn from both sides: light the side that faces the eye.
    float facing = dot(n, v);
    if (facing < 0.0) {
        n = -n;
        facing = -facing;
    }
    vec3 base = vertex_colour.rgb;
    float diffuse = max(dot(n, LIGHT), 0.0);
    float rim = 1.0 - facing;
    rim = rim * rim * rim;
    vec3 colour = base * (AMBIENT + DIFFUSE * diffuse)
                + (base * 0.5 + RIM_LIGHT * 0.5) * (RIM_STRENGTH * rim);
    float haze = min(max(distance - HAZE_START, 0.0) * HAZE_RATE, HAZE_MAX);
    float fade = clamp((distance - FADE_START) * (1.0 / (FADE_END - FADE_START)), 0.0, 1.0);
    haze += (1.0 - haze) * fade * fade;
    gl_FragColor = vec4(mix(colour, SKY, haze), vertex_colour.a);
}
