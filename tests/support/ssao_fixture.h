// The post-process reads its shaders from data/ relative to the working
// directory: these helpers give a test a scratch working directory with its
// own data/ folder, and GL fixtures that start from a clean module state.
#pragma once

#include "support/gl_window.h"

#include <string>

// Runs the test in a fresh scratch directory holding data/ssao.v.glsl,
// data/ssao.f.glsl and data/ssaoblur.f.glsl (the project's own shaders unless
// a test writes others), and goes back to the previous directory afterwards.
// Both reload stamps and the rebuild count start at 0.
class SsaoGl : public GlTest {
protected:
    void SetUp() override;
    void TearDown() override;

private:
    std::string previous_directory;
};

// The project's shader file of this name ("ssao.f.glsl" ...), as committed.
std::string project_shader(const char *name);
// Replaces data/<name> in the working directory.
void write_shader(const char *name, const std::string &text);
// Sets a file's modification time (and access time) with utimensat.
void set_mtime(const std::string &path, long long seconds, long nanoseconds);

// Shaders that pass the post-process's inputs straight through, to see what
// reaches each unit. The occlusion program writes, in red, the depth lookup's
// alpha plus its red, green and blue (so a lookup of (d, d, d, 1) shows);
// the blur program writes the colour copy's red, the occlusion copy's red and
// the depth lookup summed in the same way, with alpha 1. Every uniform is
// used (in a way no compiler can fold away) and adds nothing.
extern const char *const PASS_VERTEX;
extern const char *const PASS_OCCLUSION;
extern const char *const PASS_BLUR;
