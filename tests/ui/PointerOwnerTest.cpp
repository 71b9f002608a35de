// One owner for each press in the running game: a press on a button or slider belongs to the UI and opens no
// stroke; a press elsewhere belongs to the blade, which cuts across the buttons and presses none of them. And the
// frame that cuts a head already shows the new score.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "audio/AudioManager.h"
#include "engine/core/Node.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "ui/Strings.h"
#include "ui/UiGameFixture.h"

using State = trw::GameManager::State;

namespace {

enum class Device { Mouse, Finger };

class PointerOwnerTest : public uitest::UiGameFixture {
protected:
    // Where a control is on the screen: a point at fraction fx across its rectangle, at its middle height.
    glm::vec2 PointOn(const char* name, float fx = 0.5f) {
        // A fatal assertion cannot be used in a function that returns a value, so a missing
        // control is recorded as a failure and the origin is returned in its place.
        eng::Node* n = scene.Find(name);
        EXPECT_NE(n, nullptr) << name << " is not on screen";
        if (!n) return {0.f, 0.f};
        const eng::UiRect r = eng::RectTransform::Of(n)->ScreenRect();
        // With a rectangle from x = 100 to x = 300, fx = 0.2 gives x = 140.
        return {r.Min.x + (r.Max.x - r.Min.x) * fx, (r.Min.y + r.Max.y) * 0.5f};
    }
    // Projects a point of the play field, at z = 0, to the screen position a pointer needs to be
    // over it.
    glm::vec2 Pixel(glm::vec2 world) {
        const glm::vec3 s = parts.Camera->WorldToScreenPoint({world.x, world.y, 0.f});
        return {s.x, s.y};
    }
    // The position is set before the button, so the press lands at p and not where the mouse was
    // last. The finger keeps id 3 in Down, Move and Up, which makes the three calls one touch.
    static void Down(Device d, glm::vec2 p) {
        if (d == Device::Mouse) {
            eng::Input::SetMousePosition(p);
            eng::Input::SetMouseButton(0, true);
        } else {
            eng::Input::TouchDown(3, p);
        }
    }
    static void Move(Device d, glm::vec2 p) {
        if (d == Device::Mouse)
            eng::Input::SetMousePosition(p);
        else
            eng::Input::TouchMove(3, p);
    }
    static void Up(Device d, glm::vec2 p) {
        if (d == Device::Mouse) {
            eng::Input::SetMousePosition(p);
            eng::Input::SetMouseButton(0, false);
        } else {
            eng::Input::TouchUp(3, p);
        }
    }
    // BeginFrame comes first so that the input set by the callback belongs to the frame that
    // StepFrames then runs. Several events set in one callback all reach the scene in the same
    // step.
    void Frame(const std::function<void()>& input) {
        eng::Input::BeginFrame();
        input();
        scene.StepFrames(1);
    }
    // Puts the game on one of its screens, from wherever it is.
    void ShowScreen(State state) {
        // Going through the title first gives each case the same starting point, whatever screen
        // the case before it left behind.
        gm->QuitToTitle();
        if (state != State::Title) StartQuietGame();
        if (state == State::Paused) gm->PauseToggle();
        if (state == State::Over) gm->GameOver(false);
        // One frame without input runs on the new screen before a test reads rectangles or presses
        // anything.
        Frame([] {});
    }
};

}  // namespace

TEST_F(PointerOwnerTest, APressOnAControlOpensNoStrokeAndActsOnce) {
    Frames(1);
    struct Case {
        State screen;
        const char* control;
    };
    const std::vector<Case> cases = {
        {State::Playing, "PauseBtn"},    {State::Title, "StartBtn"},         {State::Title, "LangEnBtn"},
        {State::Title, "BgmNextBtn"},    {State::Title, "MuteBtn"},          {State::Title, "VolSlider"},
        {State::Paused, "ResumeBtn"},    {State::Paused, "PauseRestartBtn"}, {State::Paused, "PauseTitleBtn"},
        {State::Paused, "PLangHantBtn"}, {State::Paused, "PBgmPrevBtn"},     {State::Paused, "PVolSlider"},
        {State::Over, "OverRestartBtn"}, {State::Over, "OverTitleBtn"},
    };
    std::map<std::string, int> counted;  // actions per control, over the whole table
    for (Device device : {Device::Mouse, Device::Finger}) {
        for (bool oneFrame : {false, true}) {
            for (const Case& c : cases) {
                SCOPED_TRACE(std::string(c.control) + (device == Device::Mouse ? " mouse" : " finger") +
                             (oneFrame ? ", press and release in one frame" : ", across frames"));
                ShowScreen(c.screen);
                eng::Node* node = scene.Find(c.control);
                ASSERT_NE(node, nullptr);
                const bool slider = node->GetComponent<eng::Slider>() != nullptr;
                // A control comes up four times, for two devices and two timings, but is given its
                // listener only once. A second listener would count each click twice.
                if (!counted.count(c.control)) {
                    counted[c.control] = 0;
                    // The listener keeps this pointer while more controls are added to the map.
                    // That works because inserting into a std::map does not move its existing
                    // values; a vector would not do here.
                    int* count = &counted[c.control];
                    if (slider)
                        node->GetComponent<eng::Slider>()->OnValueChanged.AddListener([count](float) { ++*count; });
                    else
                        node->GetComponent<eng::Button>()->OnClick.AddListener([count] { ++*count; });
                }
                // The totals run on over the whole table, so each case is judged by the rise from
                // this value.
                const int before = counted[c.control];
                // Sliders are pressed at a fifth of their track, away from wherever their handle is.
                const glm::vec2 at = PointOn(c.control, slider ? 0.2f : 0.5f);
                const int stroke = blade->StrokeId();
                // In the one-frame case the pointer is already up again when the scene steps, so
                // the press must be recognised from that frame's events and not from the button's
                // state at its end.
                if (oneFrame) {
                    Frame([&] {
                        Down(device, at);
                        Move(device, at + glm::vec2(3.f, 2.f));
                        Up(device, at + glm::vec2(3.f, 2.f));
                    });
                } else {
                    Frame([&] { Down(device, at); });
                    // Only here can the blade be checked while the pointer is still held down on
                    // the control.
                    EXPECT_FALSE(blade->TipActive());
                    Frame([&] { Move(device, at + glm::vec2(3.f, 2.f)); });
                    Frame([&] { Up(device, at + glm::vec2(3.f, 2.f)); });
                }
                EXPECT_EQ(blade->StrokeId(), stroke) << "no stroke opened";
                EXPECT_FALSE(blade->IsSlicing());
                EXPECT_EQ(blade->TrailSegmentCount(), 0);
                // The press and the small move may each change a slider's value, so one or more
                // changes pass. A button has to fire exactly once.
                if (slider)
                    EXPECT_GE(counted[c.control] - before, 1) << "the slider moved";
                else
                    EXPECT_EQ(counted[c.control] - before, 1) << "clicked once";
            }
        }
    }
}

TEST_F(PointerOwnerTest, ADragFromEmptySpaceOverAButtonCutsAndPressesNothing) {
    Frames(1);
    for (Device device : {Device::Mouse, Device::Finger}) {
        SCOPED_TRACE(device == Device::Mouse ? "mouse" : "finger");
        ShowScreen(State::Playing);
        int pauses = 0;
        scene.Find("PauseBtn")->GetComponent<eng::Button>()->OnClick.AddListener([&] { ++pauses; });
        const glm::vec2 button = PointOn("PauseBtn");
        const glm::vec2 start = Pixel({-2.f, -2.f});
        // Halfway along the straight line to the button, so the drag crosses the head before it
        // gets there: from (100, 200) to (500, 900) the head is at (300, 550).
        const glm::vec2 head = start + (button - start) * 0.5f;
        // Converted back to world space, since heads are placed there while the drag is given in
        // pixels.
        HeadAt("kesh", blade->ScreenToWorld(head));
        const int stroke = blade->StrokeId();
        Frame([&] { Down(device, start); });
        Frame([&] { Move(device, head); });
        Frame([&] { Move(device, button); });
        // The release happens over the button, but the press began elsewhere, so it must not count
        // as a click.
        Frame([&] { Up(device, button); });
        // Exactly one more: passing over the button neither ends the stroke nor opens a second
        // one.
        EXPECT_EQ(blade->StrokeId(), stroke + 1);
        EXPECT_EQ(gm->SlicedCount(), 1) << "the drag cut as usual";
        EXPECT_EQ(pauses, 0);
        EXPECT_EQ(gm->CurrentState, State::Playing);
        EXPECT_FALSE(scene.Find("PauseBtn")->GetComponent<eng::Button>()->IsPressed());
    }
}

TEST_F(PointerOwnerTest, TheFrameThatCutsAHeadShowsItsScore) {
    Frames(1);
    StartQuietGame();
    Frames(1);
    HeadAt("kesh", {0.f, 0.f});
    // The two points are used one per frame: the first presses left of the head, the second draws
    // the segment through it at the origin.
    blade->EnqueueTestStroke({{-2.f, 0.f}, {2.f, 0.f}});
    Frames(1);  // the press
    // Shows that the press alone scored nothing, so the score checked below comes from the next
    // frame.
    ASSERT_EQ(gm->Score(), 0);
    Frames(1);  // the cut
    ASSERT_GT(gm->Score(), 0);
    // No frame runs between the cut and this check. If the text were refreshed before the blade
    // cuts, it would still show the old score here.
    EXPECT_EQ(ui()->ScoreText->GetText(),
              trw::Strings::Get(gm->Language, "score") + ": " + std::to_string(gm->Score()));
}
