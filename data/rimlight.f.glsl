// The scene's fragment stage: a soft key light from above and in front of the
// camera, a little light from all around, a warm rim where a surface turns
// away from the eye, and the vertex stage's haze towards the sky colour.
// Alpha is the vertex colour's.

#version 110

varying vec3 eye_position;
varying vec3 eye_normal;
varying vec4 vertex_colour;
varying float haze;

const vec3 LIGHT = vec3(-0.301, 0.622, 0.723);  // unit length, eye space
const float AMBIENT = 0.40;
const float DIFFUSE = 0.62;
const vec3 RIM_LIGHT = vec3(1.0, 0.96, 0.86);
const float RIM_STRENGTH = 0.55;
const vec3 SKY = vec3(0.5647059, 0.92156863, 0.9647059);  // the clear colour

void main()
{
    vec3 n = normalize(eye_normal);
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
    gl_FragColor = vec4(mix(colour, SKY, haze), vertex_colour.a);
}
