#pragma once
// PresentPass: copies the frame drawn into the window's multisampled target into the window, as one triangle
// over the whole view, opaque whatever alpha the frame was left with.
//
// Where GL can sample a multisampled texture (RenderTarget::SampleTexture), the pass reads the samples
// themselves and averages them: the resolve and the copy in one draw. A software driver compiles its own resolve
// (a blit) anew in every process, ~60-90 ms before the first frame, while a program of ours is compiled once and
// kept in its shader cache. Elsewhere (WebGL 2) the samples are resolved into a texture of the same format and
// that is drawn: a blit straight from the samples into the window needs the window's format to match, which a
// page canvas without alpha does not.
#include "engine/render/GlProgram.h"

namespace eng {

class RenderTarget;

class PresentPass {
public:
    PresentPass() = default;
    ~PresentPass();
    PresentPass(const PresentPass&) = delete;
    PresentPass& operator=(const PresentPass&) = delete;

    // Hands the program the target will need to the driver, asking nothing back (see GlProgram.h).
    void Start(RenderTarget& target);
    // Draws the target's frame into framebuffer 0 (bound on return) over a viewport of the target's size, and
    // returns whether it drew. Changes the program, texture unit 0's binding, the vertex array, and turns depth
    // test, blending and culling off; the caller restores what it caches.
    bool Draw(RenderTarget& target);

private:
    enum Source { Resolved = 0, Samples = 1 };
    struct Program {
        unsigned id = 0;
        PendingGlProgram pending;
        int frame = -1, samples = -1;  // uniform locations
        bool failed = false;
    };
    void StartProgram(Source source);
    Program* Ready(Source source);

    Program _programs[2];
    unsigned _vao = 0;
};

}  // namespace eng
