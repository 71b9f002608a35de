// The blade plays every pointer event of a frame in order: fast flicks at low frame rates still cut everything on
// their path, and a press and release within one frame open and close a stroke.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/render/Camera.h"
#include "game/GameFixture.h"

using testsupport::GameFixture;

namespace {

enum class Device { Mouse, Finger };

class BladeEventsTest : public GameFixture {
protected:
    glm::vec2 Pixel(glm::vec2 world) {
        const glm::vec3 s = parts.Camera->WorldToScreenPoint({world.x, world.y, 0.f});
        return {s.x, s.y};
    }

    // A straight flick from `from` to `to` lasting `seconds`, sampled as a device reports it (every 1/120 s, plus
    // its end), played into frames of 1/fps: each frame gets the samples that fell into it, in order.
    void Flick(Device device, glm::vec2 from, glm::vec2 to, float seconds, int fps) {
        struct Sample {
            float t;
            eng::PointerPhase phase;
            glm::vec2 at;
        };
        std::vector<Sample> samples;
        const float start = 0.37f / static_cast<float>(fps);  // the flick starts inside a frame, not on its edge
        samples.push_back({start, eng::PointerPhase::Down, from});
        const int moves = std::max(1, static_cast<int>(std::ceil(seconds * 120.f)));
        for (int k = 1; k <= moves; ++k) {
            const float f = static_cast<float>(k) / static_cast<float>(moves);
            samples.push_back({start + seconds * f, eng::PointerPhase::Move, from + (to - from) * f});
        }
        samples.push_back({start + seconds, eng::PointerPhase::Up, to});

        const float frame = 1.f / static_cast<float>(fps);
        size_t next = 0;
        for (int f = 0; next < samples.size(); ++f) {
            eng::Input::BeginFrame();
            const float end = static_cast<float>(f + 1) * frame;
            for (; next < samples.size() && samples[next].t < end; ++next)
                Play(device, samples[next].phase, Pixel(samples[next].at));
            scene.StepFrames(1, frame);
        }
        eng::Input::BeginFrame();
        scene.StepFrames(1, frame);
    }

    static void Play(Device device, eng::PointerPhase phase, glm::vec2 pixel) {
        if (device == Device::Mouse) {
            eng::Input::SetMousePosition(pixel);
            if (phase == eng::PointerPhase::Down) eng::Input::SetMouseButton(0, true);
            if (phase == eng::PointerPhase::Up) eng::Input::SetMouseButton(0, false);
            return;
        }
        if (phase == eng::PointerPhase::Down) eng::Input::TouchDown(7, pixel);
        if (phase == eng::PointerPhase::Move) eng::Input::TouchMove(7, pixel);
        if (phase == eng::PointerPhase::Up) eng::Input::TouchUp(7, pixel);
    }
};

}  // namespace

TEST_F(BladeEventsTest, AFlickCutsEveryHeadOnItsPathAtEveryFrameRate) {
    // Heads along the path, the first standing on its very start and the last on its very end.
    const std::vector<glm::vec2> heads = {{-3.f, 0.5f}, {-1.f, 0.5f}, {1.f, 0.5f}, {3.f, 0.5f}};
    for (Device device : {Device::Mouse, Device::Finger}) {
        for (int fps : {8, 20, 30, 60}) {
            for (float seconds : {0.05f, 0.1f, 0.2f, 0.3f}) {
                SCOPED_TRACE((device == Device::Mouse ? std::string("mouse ") : std::string("finger ")) +
                             std::to_string(fps) + " fps, " + std::to_string(seconds) + " s");
                StartQuietGame();
                spawner->ClearAll();
                scene.StepFrames(1);
                // The heads hold still while the flick plays, so only the path decides what is cut.
                eng::Time::SetTimeScale(0.f);
                for (glm::vec2 h : heads) HeadAt("kesh", h);
                const int stroke = blade->StrokeId();
                Flick(device, heads.front(), heads.back(), seconds, fps);
                eng::Time::SetTimeScale(1.f);
                EXPECT_EQ(gm->SlicedCount(), static_cast<int>(heads.size()));
                EXPECT_EQ(blade->StrokeId(), stroke + 1) << "one stroke";
                EXPECT_FALSE(blade->IsSlicing());
                EXPECT_FALSE(blade->TipActive());
            }
        }
    }
}

TEST_F(BladeEventsTest, PressAndReleaseInOneFrameOpenAndCloseAStroke) {
    for (Device device : {Device::Mouse, Device::Finger}) {
        SCOPED_TRACE(device == Device::Mouse ? "mouse" : "finger");
        scene.StepFrames(1);
        const int stroke = blade->StrokeId();
        eng::Input::BeginFrame();
        Play(device, eng::PointerPhase::Down, Pixel({0.f, 0.f}));
        Play(device, eng::PointerPhase::Up, Pixel({0.f, 0.f}));
        scene.StepFrames(1);
        EXPECT_EQ(blade->StrokeId(), stroke + 1);
        EXPECT_FALSE(blade->IsSlicing());
        EXPECT_FALSE(blade->TipActive());
        EXPECT_FALSE(blade->GlowActive());
        eng::Input::BeginFrame();
        scene.StepFrames(120);  // two seconds later the tip is still dark
        EXPECT_FALSE(blade->TipActive());
        EXPECT_FALSE(blade->GlowActive());
    }
}

TEST_F(BladeEventsTest, APressFrameMakesNoMoveAtThePressButPlaysTheMovesAfterIt) {
    StartQuietGame();
    scene.StepFrames(1);
    HeadAt("kesh", {0.f, 0.f});
    eng::Input::BeginFrame();
    eng::Input::SetMousePosition(Pixel({-2.f, 3.f}));
    eng::Input::SetMouseButton(0, true);
    scene.StepFrames(1);
    EXPECT_EQ(gm->Score(), 0) << "nothing is offered at the press point on its frame";
    EXPECT_EQ(blade->TrailSegmentCount(), 0);

    // Press and moves in one frame: the stroke starts where the press was, not where the frame ended.
    eng::Input::BeginFrame();
    eng::Input::SetMouseButton(0, false);
    eng::Input::SetMousePosition(Pixel({-2.f, 0.f}));
    eng::Input::SetMouseButton(0, true);
    eng::Input::SetMousePosition(Pixel({2.f, 0.f}));
    scene.StepFrames(1);
    EXPECT_EQ(gm->Score(), 1);
    EXPECT_TRUE(blade->IsSlicing());
    eng::Input::BeginFrame();
    eng::Input::SetMouseButton(0, false);
    scene.StepFrames(1);
}

TEST_F(BladeEventsTest, ScriptedEventsWinOverEveryRealEventOfTheirFrame) {
    StartQuietGame();
    scene.StepFrames(1);
    HeadAt("kesh", {0.f, 0.f});
    blade->EnqueueTestMove({3.f, 3.f});
    const int stroke = blade->StrokeId();
    eng::Input::BeginFrame();
    eng::Input::TouchDown(1, Pixel({-2.f, 0.f}));
    eng::Input::TouchMove(1, Pixel({2.f, 0.f}));
    eng::Input::TouchUp(1, Pixel({2.f, 0.f}));
    scene.StepFrames(1);
    EXPECT_EQ(blade->StrokeId(), stroke);
    EXPECT_EQ(gm->Score(), 0);
}

TEST_F(BladeEventsTest, ASecondFingerWithinTheFrameChangesNothing) {
    StartQuietGame();
    scene.StepFrames(1);
    HeadAt("kesh", {2.f, -3.f});
    eng::Input::BeginFrame();
    eng::Input::TouchDown(1, Pixel({-2.f, 0.f}));
    eng::Input::TouchDown(2, Pixel({0.f, -3.f}));
    eng::Input::TouchMove(2, Pixel({4.f, -3.f}));  // across the head: the second finger does not cut
    eng::Input::TouchMove(1, Pixel({-1.f, 0.f}));
    eng::Input::TouchUp(1, Pixel({-1.f, 0.f}));
    eng::Input::TouchMove(2, Pixel({0.f, -3.f}));  // now the only finger, but its press was not the first
    scene.StepFrames(1);
    EXPECT_EQ(gm->Score(), 0);
    EXPECT_FALSE(blade->IsSlicing());
}
