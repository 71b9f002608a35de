// The present pass shows the window's multisampled frame as a multisample resolve would: where it reads the
// samples itself, every pixel of the window is their mean (a pass that took one sample, or a wrong count, would
// differ along every slanted edge), the edges take in-between colours, and the window is opaque.
#include <gtest/gtest.h>

#include <GLES3/gl3.h>

#include <cstdlib>
#include <vector>

#include "engine/render/GlProgram.h"
#include "engine/render/PresentPass.h"
#include "engine/render/RenderTarget.h"
#include "support/GlTestContext.h"

using namespace eng;

namespace {

constexpr int Size = 64;

// A slanted triangle, half transparent, over a dark clear: every edge crosses pixels at a slant.
void DrawSlantedTriangle(RenderTarget& target) {
    static const unsigned program = LinkGlProgram("SlantedTriangle", R"(#version 300 es
void main() {
    const vec2 corners[3] = vec2[3](vec2(-0.83, -0.71), vec2(0.91, -0.37), vec2(-0.21, 0.88));
    gl_Position = vec4(corners[gl_VertexID], 0.0, 1.0);
}
)",
                                                  R"(#version 300 es
precision mediump float;
out vec4 o_Color;
void main() { o_Color = vec4(0.95, 0.6, 0.2, 0.5); }
)");
    ASSERT_NE(program, 0u);
    ASSERT_TRUE(target.BindForDrawing());
    glViewport(0, 0, Size, Size);
    glClearColor(0.1f, 0.15f, 0.3f, 0.25f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    GLuint vao = 0;
    glGenVertexArrays(1, &vao);
    glBindVertexArray(vao);
    glUseProgram(program);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glUseProgram(0);
    glBindVertexArray(0);
    glDeleteVertexArrays(1, &vao);
}

}  // namespace

TEST(PresentPassTest, TheWindowShowsTheResolvedFrameOpaque) {
    testsupport::GlTestContext* gl = testsupport::GlTestContext::Get(Size, Size);
    if (!gl) GTEST_SKIP() << "no GL ES 3 context";
    GLint major = 0, minor = 0;
    glGetIntegerv(GL_MAJOR_VERSION, &major);
    glGetIntegerv(GL_MINOR_VERSION, &minor);

    RenderTarget target(Size, Size, 2);
    target.CreateUnverified();
    if (major > 3 || minor >= 1) {
        EXPECT_NE(target.SampleTexture(), 0u) << "a GL ES 3.1 context keeps the samples in a texture";
        EXPECT_GE(target.TextureSamples(), 2);
    }
    PresentPass present;
    present.Start(target);
    DrawSlantedTriangle(target);
    ASSERT_TRUE(present.Draw(target));
    glUseProgram(0);  // as the renderer leaves GL for the tests after this one
    glBindVertexArray(0);
    const std::vector<uint8_t> window = gl->ReadPixels();
    const std::vector<Color32> resolved = target.ReadPixels();  // GL's own resolve of the same samples
    ASSERT_EQ(window.size(), resolved.size() * 4);

    int between = 0, worst = 0;
    for (size_t i = 0; i < resolved.size(); ++i) {
        const uint8_t* w = &window[i * 4];
        const int diffs[] = {w[0] - resolved[i].r, w[1] - resolved[i].g, w[2] - resolved[i].b};
        for (int d : diffs) worst = std::max(worst, std::abs(d));
        EXPECT_EQ(w[3], 255) << "pixel " << i << " lets the desktop through";
        const bool body = std::abs(w[0] - 242) <= 1, sky = std::abs(w[0] - 26) <= 1;
        between += !body && !sky;
    }
    EXPECT_LE(worst, 1) << "the window differs from the resolved frame";
    EXPECT_GT(between, Size) << "the slanted edges take in-between colours";
}
