// The scene's fragment stage: a soft key light from above and in front of the
// camera, a little light from all around, a warm rim where a surface turns
// away from the eye, and the vertex stage's haze towards the sky colour.
// Alpha is the vertex colour's.
//
// The software renderer runs this for every pixel drawn: the normal and the
// eye's direction are left unnormalised and their lengths divided out of the
// two dot products that need them.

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
    float inverse_normal = inversesqrt(dot(eye_normal, eye_normal));
    // The cosine between the normal and the direction to the eye.
    float towards = -dot(eye_normal, eye_position) * inverse_normal * inversesqrt(dot(eye_position, eye_position));
    // Faces are drawn from both sides: light the side that faces the eye.
    float side = towards < 0.0 ? -inverse_normal : inverse_normal;
    float diffuse = max(dot(eye_normal, LIGHT) * side, 0.0);
    float rim = 1.0 - abs(towards);
    rim = rim * rim * rim;
    // The key light and the rim's half of the surface colour, and the rim's
    // own light, faded into the sky colour.
    float clear = 1.0 - haze;
    float glow = (0.5 * RIM_STRENGTH) * rim * clear;
    vec3 colour = vertex_colour.rgb * ((AMBIENT + DIFFUSE * diffuse) * clear + glow)
                + RIM_LIGHT * glow + SKY * haze;
    gl_FragColor = vec4(colour, vertex_colour.a);
}
