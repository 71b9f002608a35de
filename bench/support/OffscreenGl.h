#pragma once
// A GL ES 3.0 context on SDL's offscreen driver for the rendering benchmarks, made once and kept current.
namespace benchsupport {

// True when the context is there (made on the first call).
bool OpenOffscreenGl();

}  // namespace benchsupport
