/*
 * Clears a 32 x 16 framebuffer to red and reads it back, taking the top right pixel (31, 15), the
 * last one in range.
 */
#include <gtest/gtest.h>

#include "support/GlTestContext.h"

using testsupport::GlTestContext;

TEST(GlTestContextTest, ClearsAndReadsBack) {
    GlTestContext* gl = GlTestContext::Get(32, 16);
    ASSERT_NE(gl, nullptr) << "an offscreen GL ES 3 context must be available";
    glClearColor(1.f, 0.f, 0.f, 1.f);
    glClear(GL_COLOR_BUFFER_BIT);
    const auto p = gl->Pixel(31, 15);
    EXPECT_EQ(p.r, 255);
    EXPECT_EQ(p.g, 0);
    EXPECT_EQ(gl->ReadPixels().size(), 32u * 16u * 4u);
}
