/*
 * Draws a four-colour sprite into the test context's back buffer, saves that buffer as a PNG and
 * compares the file with what GL reads back. A request only queues the path; the file is written
 * by the EndFrame call, so the scene has to be rendered before it. The second test gives paths
 * that must fail with a message and leave nothing queued.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/core/Scene.h"
#include "engine/core/Screen.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "engine/render/Screenshot.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteRenderer.h"
#include "support/GlTestContext.h"

using namespace eng;
namespace fs = std::filesystem;

TEST(ScreenshotTest, BackBufferSavesAsAPngWithTheSamePixels) {
    auto* gl = testsupport::GlTestContext::Get(48, 32);
    if (!gl) GTEST_SKIP() << "no GL ES 3 context";
    // The screen size is shared by the whole process, so the test sets it to match the context and
    // puts 540 x 960 back at its end.
    Screen::SetSize(48, 32, 48, 32);
    Scene scene;
    Node* cam = scene.CreateNode("Main Camera");
    cam->LocalPosition = {0.f, 0.f, -10.f};
    cam->AddComponent<Camera>()->BackgroundColor = {0.1f, 0.2f, 0.3f, 1.f};
    // A picture with a different colour in each quarter, so a flipped or shifted capture shows.
    auto tex = std::make_shared<Texture>(2, 2, false);
    tex->Filter = TextureFilter::Point;
    tex->SetPixel(0, 0, {255, 0, 0, 255});
    tex->SetPixel(1, 0, {0, 255, 0, 255});
    tex->SetPixel(0, 1, {0, 0, 255, 255});
    tex->SetPixel(1, 1, {255, 255, 0, 255});
    tex->Apply();
    auto* sr = scene.CreateNode("pic")->AddComponent<SpriteRenderer>();
    sr->Sprite = Sprite::Create(tex, {0.5f, 0.5f}, 0.5f);  // 4 x 4 units
    Renderer renderer;
    renderer.Render(scene);

    const fs::path file = fs::temp_directory_path() / ("trw-shot-" + std::to_string(::getpid()) + ".png");
    std::string error;
    ASSERT_TRUE(Screenshot::Request(file.string(), &error)) << error;
    EXPECT_EQ(Screenshot::PendingCount(), 1);
    LogCapture log;
    Screenshot::EndFrame();
    EXPECT_EQ(Screenshot::PendingCount(), 0);
    EXPECT_TRUE(log.Contains("TRW screenshot saved: "));

    const std::vector<uint8_t> shown = gl->ReadPixels();
    int w = 0, h = 0;
    std::vector<Color32> read;
    ASSERT_TRUE(Screenshot::ReadPng(file.string(), w, h, read, &error)) << error;
    ASSERT_EQ(w, 48);
    ASSERT_EQ(h, 32);
    for (size_t i = 0; i < read.size(); ++i) {
        ASSERT_EQ(read[i].r, shown[i * 4 + 0]) << "pixel " << i;
        ASSERT_EQ(read[i].g, shown[i * 4 + 1]) << "pixel " << i;
        ASSERT_EQ(read[i].b, shown[i * 4 + 2]) << "pixel " << i;
        // Alpha is compared with 255 and not with the back buffer's own alpha: the saved picture
        // must be opaque.
        ASSERT_EQ(read[i].a, 255);
    }
    // The sprite is 4 of the view's 15 x 10 units, centred: its bottom-left quarter lies around pixel (21, 13).
    EXPECT_EQ(read[static_cast<size_t>(13 * 48 + 21)], (Color32{255, 0, 0, 255})) << "bottom-left quarter";
    // 32 rows for 10 units is 3.2 pixels a unit, so the sprite covers x 17.6 to 30.4 and y 9.6 to
    // 22.4. Pixel (27, 18) is right of and above the centre (24, 16), in texel (1, 1).
    EXPECT_EQ(read[static_cast<size_t>(18 * 48 + 27)], (Color32{255, 255, 0, 255})) << "top-right quarter";
    // 0.3 * 255 is 76.5, so either rounding passes.
    EXPECT_NEAR(read[static_cast<size_t>(2 * 48 + 2)].b, 77, 1) << "background";
    fs::remove(file);
    Screen::SetSize(540, 960, 540, 960);
}

TEST(ScreenshotTest, BadPathsFailWithAMessage) {
    std::string error;
    EXPECT_FALSE(Screenshot::Request("", &error));
    EXPECT_FALSE(error.empty());
    // The missing folder is found at the request, not at the end of the frame.
    EXPECT_FALSE(Screenshot::Request("/no/such/folder/shot-x.png", &error));
    EXPECT_NE(error.find("does not exist"), std::string::npos);
    EXPECT_EQ(Screenshot::PendingCount(), 0);
    int w = 0, h = 0;
    std::vector<Color32> px;
    EXPECT_FALSE(Screenshot::ReadPng("/no/such/file.png", w, h, px, &error));
}
