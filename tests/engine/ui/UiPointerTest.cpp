// Buttons and sliders driven by a simulated pointer through eng::Input, as the platform would drive them.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "engine/core/Scene.h"
#include "engine/input/Input.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "UiTestSupport.h"

using namespace eng;

class UiPointerTest : public ::testing::Test {
protected:
    void SetUp() override {
        Input::Reset();
        canvas = uitest::PixelCanvas(scene, 1000, 800);
        // A 200 x 100 button in the middle of the window: x 400..600, y 350..450.
        auto* rt = uitest::AddRect(scene, "StartBtn", canvas->GetNode(), {200, 100});
        rt->GetNode()->AddComponent<Image>();
        button = rt->GetNode()->AddComponent<Button>();
        button->OnClick.AddListener([this] { ++clicks; });
    }
    void TearDown() override { Input::Reset(); }
    // One frame with the input the setup writes.
    void Frame(const std::function<void()>& input) {
        Input::BeginFrame();
        input();
        scene.StepFrames(1);
    }
    void MouseClick(glm::vec2 down, glm::vec2 up) {
        Frame([&] {
            Input::SetMousePosition(down);
            Input::SetMouseButton(0, true);
        });
        Frame([&] {
            Input::SetMousePosition(up);
            Input::SetMouseButton(0, false);
        });
    }

    Scene scene;
    Canvas* canvas = nullptr;
    Button* button = nullptr;
    int clicks = 0;
};

TEST_F(UiPointerTest, MouseClickRunsEveryListenerOnceAndShowsThePressedLook) {
    int second = 0;
    button->OnClick.AddListener([&] { ++second; });
    Frame([] {
        Input::SetMousePosition({500, 400});
        Input::SetMouseButton(0, true);
    });
    EXPECT_TRUE(button->IsPressed());
    EXPECT_EQ(button->Tint(true), button->PressedColor);
    EXPECT_EQ(clicks, 0) << "a click happens on release";
    Frame([] { Input::SetMousePosition({590, 360}); });  // held, still over the button
    EXPECT_TRUE(button->IsPressed());
    Frame([] { Input::SetMouseButton(0, false); });
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(second, 1);
    EXPECT_FALSE(button->IsPressed());
    EXPECT_EQ(button->Tint(true), button->NormalColor);
}

TEST_F(UiPointerTest, OnlyAPressAndReleaseBothOverTheButtonClick) {
    MouseClick({500, 400}, {700, 400});  // dragged off before release
    MouseClick({300, 400}, {500, 400});  // pressed elsewhere
    MouseClick({399, 400}, {399, 400});  // just outside the left edge
    EXPECT_EQ(clicks, 0);
    MouseClick({401, 449}, {599, 351});
    EXPECT_EQ(clicks, 1);
    // Dragging off removes the pressed look; coming back restores it.
    Frame([] {
        Input::SetMousePosition({500, 400});
        Input::SetMouseButton(0, true);
    });
    Frame([] { Input::SetMousePosition({800, 400}); });
    EXPECT_FALSE(button->IsPressed());
    Frame([] { Input::SetMousePosition({500, 400}); });
    EXPECT_TRUE(button->IsPressed());
}

TEST_F(UiPointerTest, FirstTouchClicksTooIncludingATapWithinOneFrame) {
    Frame([] { Input::TouchDown(7, {500, 400}); });
    EXPECT_TRUE(button->IsPressed());
    Frame([] { Input::TouchUp(7, {505, 402}); });
    EXPECT_EQ(clicks, 1);
    Frame([] {
        Input::TouchDown(8, {500, 400});
        Input::TouchUp(8, {500, 400});
    });
    EXPECT_EQ(clicks, 2);
    Frame([] { Input::TouchDown(9, {500, 400}); });
    Frame([] { Input::TouchUp(9, {500, 400}, true); });  // a cancelled touch is no click
    EXPECT_EQ(clicks, 2);
}

TEST_F(UiPointerTest, EveryEventOfAFrameCountsInOrder) {
    // Pressed, dragged off and back, released: all within one frame, as a quick gesture at a low frame rate is.
    Frame([] {
        Input::SetMousePosition({500, 400});
        Input::SetMouseButton(0, true);
        Input::SetMousePosition({900, 400});
        Input::SetMousePosition({520, 410});
        Input::SetMouseButton(0, false);
    });
    EXPECT_EQ(clicks, 1);
    // Pressed on the button and released off it within a frame: no click, even though the frame starts on it.
    Frame([] {
        Input::SetMousePosition({500, 400});
        Input::SetMouseButton(0, true);
        Input::SetMousePosition({900, 400});
        Input::SetMouseButton(0, false);
        Input::SetMousePosition({500, 400});
    });
    EXPECT_EQ(clicks, 1);
    // Two taps in one frame are two clicks.
    Frame([] {
        Input::TouchDown(3, {500, 400});
        Input::TouchUp(3, {500, 400});
        Input::TouchDown(4, {510, 400});
        Input::TouchUp(4, {510, 400});
    });
    EXPECT_EQ(clicks, 3);
}

TEST_F(UiPointerTest, APressElsewhereBelongsToTheGameUntilItIsReleased) {
    uint32_t press = 0;
    Frame([&] {
        Input::SetMousePosition({100, 100});
        Input::SetMouseButton(0, true);
        press = Input::MousePress();
    });
    EXPECT_EQ(scene.Pointer().Of(press), PointerOwner::Game);
    Frame([] { Input::SetMousePosition({500, 400}); });  // over the button, still the game's press
    EXPECT_FALSE(button->IsPressed());
    Frame([] { Input::SetMouseButton(0, false); });
    EXPECT_EQ(clicks, 0);

    Frame([&] {
        Input::TouchDown(5, {500, 400});
        press = Input::GetTouch(0).press;
    });
    EXPECT_EQ(scene.Pointer().Of(press), PointerOwner::Ui);
    // A second finger neither presses the button nor takes over the first one's press.
    Frame([] { Input::TouchDown(6, {510, 400}); });
    Frame([] { Input::TouchUp(6, {510, 400}); });
    EXPECT_EQ(clicks, 0);
    EXPECT_TRUE(button->IsPressed());
    Frame([] { Input::TouchUp(5, {500, 400}); });
    EXPECT_EQ(clicks, 1);
}

TEST_F(UiPointerTest, WhatLiesOnTopDecidesWhoTakesThePress) {
    // A label inside the button is hit first, but the press still goes to the button around it.
    auto* label = uitest::AddRect(scene, "StartBtnLabel", button->GetNode(), {200, 100});
    label->GetNode()->AddComponent<Text>();
    MouseClick({500, 400}, {500, 400});
    EXPECT_EQ(clicks, 1);

    // A panel drawn later over the button blocks it ...
    auto* panel = uitest::AddRect(scene, "Panel", canvas->GetNode(), {1000, 800});
    auto* image = panel->GetNode()->AddComponent<Image>();
    auto* group = panel->GetNode()->AddComponent<CanvasGroup>();
    MouseClick({500, 400}, {500, 400});
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(EventSystem::RaycastAt(scene, {500, 400}).HitNode, panel->GetNode());
    // ... unless it is no raycast target, is faded out, lets raycasts through, or is hidden.
    const std::vector<std::pair<const char*, std::function<void(bool)>>> passes = {
        {"no raycast target", [&](bool on) { image->RaycastTarget = !on; }},
        {"group alpha 0", [&](bool on) { group->Alpha = on ? 0.f : 1.f; }},
        {"group lets raycasts through", [&](bool on) { group->BlocksRaycasts = !on; }},
        {"inactive", [&](bool on) { panel->GetNode()->SetActive(!on); }},
    };
    int expected = 1;
    for (const auto& [name, apply] : passes) {
        SCOPED_TRACE(name);
        apply(true);
        MouseClick({500, 400}, {500, 400});
        EXPECT_EQ(clicks, ++expected);
        apply(false);
    }
    // A canvas of higher sorting order covers one of lower order, whatever the creation order.
    panel->GetNode()->SetActive(false);
    Node* overlayNode = scene.CreateNode("Overlay");
    auto* overlay = overlayNode->AddComponent<Canvas>();
    uitest::AddRect(scene, "Cover", overlayNode, {1000, 800})->GetNode()->AddComponent<Image>();
    overlay->SortingOrder = -1;
    MouseClick({500, 400}, {500, 400});
    EXPECT_EQ(clicks, ++expected);
    overlay->SortingOrder = 1;
    MouseClick({500, 400}, {500, 400});
    EXPECT_EQ(clicks, expected);
}

TEST_F(UiPointerTest, ButtonsThatMayNotBeUsedIgnoreThePointer) {
    auto* group = canvas->GetNode()->AddComponent<CanvasGroup>();
    group->Interactable = false;
    MouseClick({500, 400}, {500, 400});
    group->Interactable = true;
    button->Interactable = false;
    MouseClick({500, 400}, {500, 400});
    button->Click();
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(button->Tint(true), button->DisabledColor);
    button->Interactable = true;
    button->Click();  // from code, as the scripted checks do
    EXPECT_EQ(clicks, 1);
    button->GetNode()->SetActive(false);
    button->Click();
    MouseClick({500, 400}, {500, 400});
    EXPECT_EQ(clicks, 1);
}

TEST_F(UiPointerTest, SliderFollowsADragAndReportsEachChange) {
    // Track x 100..500 at y 100.
    auto* rt = uitest::AddRect(scene, "VolSlider", canvas->GetNode(), {400, 20}, {-200, -300});
    auto* slider = rt->GetNode()->AddComponent<Slider>();
    std::vector<float> seen;
    slider->OnValueChanged.AddListener([&](float v) { seen.push_back(v); });
    Frame([] {
        Input::SetMousePosition({200, 105});
        Input::SetMouseButton(0, true);
    });
    EXPECT_TRUE(slider->IsDragging());
    EXPECT_NEAR(slider->Value(), 0.25f, 1e-5f);
    Frame([] { Input::SetMousePosition({400, 300}); });  // far above the track: only x counts
    EXPECT_NEAR(slider->Value(), 0.75f, 1e-5f);
    Frame([] { Input::SetMousePosition({900, 300}); });
    EXPECT_EQ(slider->Value(), 1.f);
    Frame([] { Input::SetMousePosition({900, 300}); });  // no movement, no event
    Frame([] { Input::SetMouseButton(0, false); });
    EXPECT_FALSE(slider->IsDragging());
    Frame([] { Input::SetMousePosition({100, 100}); });  // released: moving does nothing
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_NEAR(seen[0], 0.25f, 1e-5f);
    EXPECT_NEAR(seen[1], 0.75f, 1e-5f);
    EXPECT_EQ(seen[2], 1.f);
    EXPECT_EQ(clicks, 0);
}

TEST(SliderTest, SettingTheValueFromCodeRaisesTheEventInsideTheCall) {
    Scene scene;
    auto* a = scene.CreateNode("VolSlider")->AddComponent<Slider>();
    auto* b = scene.CreateNode("PVolSlider")->AddComponent<Slider>();
    // Two sliders kept in step with a re-entry guard, the way the game mirrors its two volume sliders.
    bool syncing = false;
    int volumeChanges = 0;
    float volume = -1.f;
    auto mirror = [&](float v, Slider* other) {
        if (syncing) return;
        ++volumeChanges;
        volume = v;
        syncing = true;
        other->SetValue(v);  // raises other's event at once; the guard stops the echo
        syncing = false;
    };
    a->OnValueChanged.AddListener([&](float v) { mirror(v, b); });
    b->OnValueChanged.AddListener([&](float v) { mirror(v, a); });
    a->SetValue(0.3f);
    EXPECT_EQ(volume, 0.3f);
    EXPECT_EQ(b->Value(), 0.3f);
    EXPECT_EQ(volumeChanges, 1);
    b->SetValue(0.6f);
    EXPECT_EQ(a->Value(), 0.6f);
    EXPECT_EQ(volumeChanges, 2);
    a->SetValue(0.6f);  // unchanged: no event
    EXPECT_EQ(volumeChanges, 2);
    a->SetValue(7.f);
    EXPECT_EQ(a->Value(), 1.f);
    a->SetValue(std::nanf(""));
    EXPECT_EQ(a->Value(), 0.f);
    a->SetValueWithoutNotify(0.5f);
    EXPECT_EQ(volumeChanges, 4);
    EXPECT_EQ(b->Value(), 0.f);
}
