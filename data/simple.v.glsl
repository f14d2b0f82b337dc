// The scene's vertex stage: hands the rim-light stage the eye-space position
// and normal of each vertex and its colour.
//
// Inputs: GL's built-in vertex position, normal, colour and matrices only.

#version 110

varying vec3 eye_position;
varying vec3 eye_normal;  // not unit length: the scene scales its models; zero: none
varying vec4 vertex_colour;

void main()
{
    eye_position = (gl_ModelViewMatrix * gl_Vertex).xyz;
    eye_normal = gl_NormalMatrix * gl_Normal;
    vertex_colour = gl_Color;
    gl_Position = ftransform();
}
