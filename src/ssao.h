// The screen-space ambient-occlusion post-process: its two programs (rebuilt
// when a fragment shader file changes), its three screen-sized textures and
// the two full-screen passes over the frame the 3D scene left.
//
// Depends on: sys (window size, 2D state), data (shader programs), GL 2.0.
// Threads: main thread only.
#pragma once

void ssao_init();
void ssao_render();
