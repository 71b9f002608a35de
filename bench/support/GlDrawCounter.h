#pragma once
// Counts the GL draw calls the program makes, whoever makes them (the scene renderer, the UI, a world canvas):
// the benchmark program puts its own glDraw* functions in front of the driver's and forwards every call.
#include <cstdint>

namespace benchsupport {

// Draw calls (glDrawArrays, glDrawElements and their instanced and ranged forms) since the process started.
uint64_t GlDrawCalls();

}  // namespace benchsupport
