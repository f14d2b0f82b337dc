#version 110
// The full-window quad of both post-process programs: the quad's texture
// coordinate (set 0) addresses the window copies, texel centre on pixel centre.

varying vec2 uv;

void main()
{
    uv = gl_MultiTexCoord0.xy;
    gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex;
}
