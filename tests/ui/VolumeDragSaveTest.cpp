// Dragging a volume slider stores the volume at most once a frame, and the value the drag ends on is the one kept.
#include <gtest/gtest.h>

#include "audio/AudioManager.h"
#include "engine/core/Node.h"
#include "engine/core/Settings.h"
#include "engine/input/Input.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "ui/UiGameFixture.h"

namespace {
class VolumeDragSaveTest : public uitest::UiGameFixture {};
}  // namespace

TEST_F(VolumeDragSaveTest, ASixtyFrameDragWritesAtMostOnceAFrameAndStoresTheLastValue) {
    Frames(2);  // the title screen, with its slider
    eng::Node* node = scene.Find("VolSlider");
    ASSERT_NE(node, nullptr);
    const eng::UiRect r = eng::RectTransform::Of(node)->ScreenRect();
    const float y = (r.Min.y + r.Max.y) * 0.5f;
    const auto along = [&](float f) { return glm::vec2(r.Min.x + (r.Max.x - r.Min.x) * f, y); };

    const int before = eng::Settings::SaveCount();
    eng::Input::BeginFrame();
    eng::Input::SetMousePosition(along(0.9f));
    eng::Input::SetMouseButton(0, true);
    Frames(1);
    for (int frame = 1; frame < 60; ++frame) {
        eng::Input::BeginFrame();
        // Several moves a frame, as a fast mouse reports them.
        for (int k = 0; k < 3; ++k) eng::Input::SetMousePosition(along(0.9f - 0.8f * (frame * 3 + k) / 180.f));
        if (frame == 59) eng::Input::SetMouseButton(0, false);
        Frames(1);
    }
    const int writes = eng::Settings::SaveCount() - before;
    EXPECT_GE(writes, 1);
    EXPECT_LE(writes, 60);
    const float last = node->GetComponent<eng::Slider>()->Value();
    EXPECT_NEAR(last, 0.9f - 0.8f * 179.f / 180.f, 1e-3f);
    EXPECT_FLOAT_EQ(parts.Audio->Volume(), last);
    eng::Settings::Open(settingsFile);
    EXPECT_FLOAT_EQ(eng::Settings::GetFloat("TRW_Vol", -1.f), last) << "the store holds the value the drag ended on";
}
