#include "engine/render/PresentPass.h"

#ifdef __EMSCRIPTEN__
#include <GLES3/gl3.h>
#else
#include <GLES3/gl31.h>
#endif

#include <string>

#include "engine/core/AppInfo.h"
#include "engine/core/Log.h"
#include "engine/render/RenderTarget.h"

namespace eng {

namespace {

// One triangle over the whole view, pixel for pixel (the frame has the window's size). Both programs draw it; each
// puts its own version line first, since both stages of a program share one version and a multisampled texture is
// read from GLSL ES 3.10 on.
constexpr const char* FullViewTriangle = R"(
void main() {
    vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
    gl_Position = vec4(p * 2.0 - 1.0, 0.0, 1.0);
}
)";

constexpr const char* ResolvedFragment = R"(#version 300 es
precision mediump float;
uniform sampler2D uFrame;
out vec4 o_Color;
void main() {
    o_Color = vec4(texelFetch(uFrame, ivec2(gl_FragCoord.xy), 0).rgb, 1.0);
}
)";

// The mean of the pixel's samples, as a multisample resolve gives it, in full precision so 8-bit values round
// as the resolve's do.
constexpr const char* SamplesFragment = R"(#version 310 es
precision highp float;
uniform highp sampler2DMS uFrame;
uniform int uSamples;
out vec4 o_Color;
void main() {
    ivec2 p = ivec2(gl_FragCoord.xy);
    vec3 sum = vec3(0.0);
    for (int i = 0; i < uSamples; ++i) sum += texelFetch(uFrame, p, i).rgb;
    o_Color = vec4(sum / float(uSamples), 1.0);
}
)";

}  // namespace

PresentPass::~PresentPass() {
    for (Program& p : _programs) {
        if (p.id) glDeleteProgram(p.id);
        DiscardGlProgram(p.pending);
    }
    if (_vao) glDeleteVertexArrays(1, &_vao);
}

void PresentPass::Start(RenderTarget& target) {
    StartProgram(target.SampleTexture() ? Samples : Resolved);
}

void PresentPass::StartProgram(Source source) {
    Program& p = _programs[source];
    if (p.id || p.failed || p.pending.Started()) return;
    const std::string vertex =
        std::string(source == Samples ? "#version 310 es" : "#version 300 es") + FullViewTriangle;
    p.pending = source == Samples ? StartGlProgram("PresentSamples", vertex, SamplesFragment)
                                  : StartGlProgram("Present", vertex, ResolvedFragment);
}

PresentPass::Program* PresentPass::Ready(Source source) {
    Program& p = _programs[source];
    if (p.id) return &p;
    if (p.failed) return nullptr;
    StartProgram(source);
    p.id = FinishGlProgram(p.pending);
    if (!p.id) {
        p.failed = true;
        if (source == Samples)
            Log::Warning(App::Tagged("the window's samples are resolved by GL instead of read by the present pass"));
        return nullptr;
    }
    p.frame = glGetUniformLocation(p.id, "uFrame");
    p.samples = glGetUniformLocation(p.id, "uSamples");
    if (!_vao) glGenVertexArrays(1, &_vao);
    return &p;
}

bool PresentPass::Draw(RenderTarget& target) {
    Source source = Resolved;
    unsigned frame = target.SampleTexture();
    Program* p = frame ? Ready(Samples) : nullptr;
    if (p) {
        source = Samples;
    } else {
        frame = target.ResolvedTexture();
        p = frame ? Ready(Resolved) : nullptr;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (!p) return false;
    glViewport(0, 0, target.Width(), target.Height());
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glUseProgram(p->id);
    glUniform1i(p->frame, 0);
    glActiveTexture(GL_TEXTURE0);
#ifndef __EMSCRIPTEN__
    if (source == Samples) {
        glUniform1i(p->samples, target.TextureSamples());
        glBindTexture(GL_TEXTURE_2D_MULTISAMPLE, frame);
    }
#endif
    if (source == Resolved) glBindTexture(GL_TEXTURE_2D, frame);
    glBindVertexArray(_vao);
    glDrawArrays(GL_TRIANGLES, 0, 3);
#ifndef __EMSCRIPTEN__
    if (source == Samples) glBindTexture(GL_TEXTURE_2D_MULTISAMPLE, 0);
#endif
    return true;
}

}  // namespace eng
