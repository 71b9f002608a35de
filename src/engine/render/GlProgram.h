#pragma once
// GlProgram: the one place that compiles GLSL ES sources and links them into a GL program. Every program of
// the renderer (the materials' shaders and the overlay's) is made here, so a failure reads the same everywhere.
//
// Making a program comes in two steps. StartGlProgram hands both stages and the link to the driver and asks
// nothing back; FinishGlProgram asks whether it linked, which waits until the driver is done. A driver that
// compiles apart from the caller (on threads of its own, or a browser's GPU process that compiles in parallel)
// then works while the caller goes on, and one question per program replaces one per stage. A driver that
// finishes a link only when asked (Chromium's over SwiftShader does) gains nothing by the split alone; what
// every driver gains is programs started a frame at a time before their first draw (Shader::StartNextProgram).
#include <string>
#include <string_view>

namespace eng {

// A program handed to the driver and not yet asked about.
struct PendingGlProgram {
    std::string name;
    unsigned program = 0;
    unsigned vertex = 0;
    unsigned fragment = 0;
    bool Started() const { return program != 0; }
};

// Creates both stages and the program and asks the driver to compile and link them (flushed, so a driver in
// another process starts at once); nothing is waited for.
PendingGlProgram StartGlProgram(std::string_view name, std::string_view vertexSource, std::string_view fragmentSource);

// The linked program, or 0 and one error line naming the program and quoting the driver's log ("<log
// prefix>shader NAME does not compile: ..."), the failing stage's when a stage did not compile; nothing is left
// behind. Leaves `pending` empty.
unsigned FinishGlProgram(PendingGlProgram& pending);

// Deletes what a started program made, without asking about it (its owner went away first).
void DiscardGlProgram(PendingGlProgram& pending);

// Both steps at once.
unsigned LinkGlProgram(std::string_view name, std::string_view vertexSource, std::string_view fragmentSource);

}  // namespace eng
