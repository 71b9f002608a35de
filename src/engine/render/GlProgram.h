#pragma once
// GlProgram: the one place that compiles GLSL ES 3.00 sources and links them into a GL program. Every program of
// the renderer (the materials' shaders and the overlay's) is made here, so a failure reads the same everywhere.
#include <string_view>

namespace eng {

// Compiles both stages and links them. On failure: 0 and one error line naming the program and quoting the
// driver's log ("<log prefix>shader NAME does not compile: ..."); nothing is left behind.
unsigned LinkGlProgram(std::string_view name, std::string_view vertexSource, std::string_view fragmentSource);

}  // namespace eng
