// A render target made without asking GL whether it takes it (the window's, before the first frame): drawing
// and reading work as with a checked one, and one GL refuses is found when asked, with its one error line.
#include <gtest/gtest.h>

#include <GLES3/gl3.h>

#include "engine/core/Log.h"
#include "engine/render/RenderTarget.h"
#include "support/GlTestContext.h"

using namespace eng;

namespace {
class RenderTargetTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!testsupport::GlTestContext::Get()) GTEST_SKIP() << "no GL ES 3 context";
    }
};
}  // namespace

TEST_F(RenderTargetTest, MadeUnaskedItDrawsAndReadsAsACheckedOne) {
    for (int samples : {0, 2}) {
        LogCapture log;
        RenderTarget target(16, 8, samples);
        target.CreateUnverified();
        ASSERT_TRUE(target.BindForDrawing()) << samples;
        glViewport(0, 0, 16, 8);
        glClearColor(1.f, 0.f, 0.f, 1.f);
        glClear(GL_COLOR_BUFFER_BIT);
        const Color32 c = target.ReadPixel(3, 5);
        EXPECT_EQ(c.r, 255) << samples;
        EXPECT_EQ(c.g, 0) << samples;
        EXPECT_TRUE(target.Verify()) << samples;
        EXPECT_EQ(log.Count("is not supported by this GL"), 0) << samples;
    }
}

TEST_F(RenderTargetTest, OneGlRefusesIsFoundWhenAskedAndRefusedFromThenOn) {
    GLint most = 0;
    glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &most);
    ASSERT_GT(most, 0);
    for (int samples : {0, 2}) {
        LogCapture log;
        RenderTarget target(most + 1, 4, samples);
        target.CreateUnverified();
        while (glGetError() != GL_NO_ERROR) {
        }  // the refused sizes' own errors
        EXPECT_EQ(log.Count("is not supported by this GL"), 0) << "not asked yet";
        EXPECT_FALSE(target.Verify()) << samples;
        EXPECT_FALSE(target.Verify()) << "asked once";
        EXPECT_FALSE(target.BindForDrawing());
        EXPECT_EQ(target.ResolvedTexture(), 0u);
        EXPECT_EQ(log.Count("is not supported by this GL"), 1) << samples;
    }
}
