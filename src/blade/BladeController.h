#pragma once
// BladeController: turns the finger or mouse (or scripted pointer events) into numbered strokes; every movement
// of an open stroke is one straight segment handed to the controller's slicing call and drawn as trail.
#include <cstdint>
#include <deque>
#include <vector>

#include <glm/vec2.hpp>

#include <array>
#include <memory>

#include "engine/core/Component.h"
#include "engine/core/Node.h"

namespace eng {
class Camera;
class Sprite;
class SpriteRenderer;
class Texture;
}  // namespace eng

namespace trw {

class BladeController : public eng::Component {
public:
    enum class TestPhase : int32_t { Down = 0, Move = 1, Up = 2 };
    struct TestEvent {
        TestPhase Phase = TestPhase::Down;
        glm::vec2 Pos{0.f};
    };
    // One pooled trail piece.
    struct Seg {
        eng::Node* Go = nullptr;
        eng::SpriteRenderer* Sr = nullptr;
        float Age = 0.f;
        bool Active = false;
    };

    static constexpr int PoolSize = 240;
    static constexpr float SegLife = 1.6f;
    static constexpr float SegWidth = 1.25f;
    static constexpr int HaloPoolSize = 240;
    static constexpr float HaloWidth = 2.9f;
    static constexpr float TipZ = -1.5f;

    // The tip object that follows the pointer; made at start-up when the scene supplies none.
    eng::Ref<eng::Node> BladeTip;

    void HandleDown(glm::vec2 worldPos);
    void HandleMove(glm::vec2 worldPos);
    void HandleUp();
    glm::vec2 ScreenToWorld(glm::vec2 screenPos) const;
    void EnqueueTestDown(glm::vec2 pos) { _testEvents.push_back({TestPhase::Down, pos}); }
    void EnqueueTestMove(glm::vec2 pos) { _testEvents.push_back({TestPhase::Move, pos}); }
    void EnqueueTestUp() { _testEvents.push_back({TestPhase::Up, {0.f, 0.f}}); }
    void EnqueueTestStroke(const std::vector<glm::vec2>& points);
    void SimulateSwipe(glm::vec2 a, glm::vec2 b);
    void SimulateStroke(const std::vector<glm::vec2>& points);

    bool IsSlicing() const { return _slicing; }
    int TestEventsPending() const { return static_cast<int>(_testEvents.size()); }
    bool TipIsSeparateChild() const { return BladeTip.Get() && BladeTip.Get() != GetNode(); }
    bool TipActive() const { return BladeTip.Get() && BladeTip->ActiveInHierarchy(); }
    int StrokeId() const { return _strokeId; }

    // Trail and glow, read by the diagnostics.
    bool TrailEmitting() const { return _slicing && TipActive() && _segActiveCount > 0; }
    int TrailSegmentCount() const { return _segActiveCount; }
    int TrailHaloSegmentCount() const { return _haloActiveCount; }
    float TrailLifeSeconds() const { return SegLife; }
    int TrailPoolSize() const { return PoolSize; }
    float CoreTrailWidth() const { return SegWidth; }
    float HaloTrailWidth() const { return HaloWidth; }
    float GlowScale() const;
    bool GlowActive() const;
    const Seg& CoreSegment(int i) const { return _segs[static_cast<size_t>(i)]; }
    const Seg& HaloSegment(int i) const { return _haloSegs[static_cast<size_t>(i)]; }

    // The procedural trail and glow pictures (64 x 16 strips, a 64 x 64 disc).
    static std::shared_ptr<eng::Texture> MakeCoreStripTexture();
    static std::shared_ptr<eng::Texture> MakeHaloStripTexture();
    static std::shared_ptr<eng::Texture> MakeGlowDiscTexture();

protected:
    void Awake() override;
    // In the input phase: the frame's cuts are made before the world and the HUD update.
    void Update() override;
    eng::UpdatePhase Phase() const override { return eng::UpdatePhase::Input; }

private:
    void PlayPointerEvents();
    void EnsureBladeTipChild();
    void MoveBlade(glm::vec2 worldPos);
    void SetGlowActive(bool active);
    eng::Camera* FindCamera() const;

    // Trail and glow.
    void SetupSegmentTrail();
    void SetupHaloTrail();
    void SetupGlow();
    void AgeSegments(float dt);
    void AddSegment(glm::vec2 a, glm::vec2 b);
    void AddOneSegment(glm::vec2 a, glm::vec2 b);
    void AddHaloSegment(glm::vec2 a, glm::vec2 b);
    void ClearSegments();
    eng::Node* MakeGlow(const char* name, int order, glm::vec4 color, float scale);

    bool _slicing = false;
    glm::vec2 _prevPos{0.f};
    int32_t _strokeId = 0;
    eng::Ref<eng::Component> _cam;
    eng::Ref<eng::Node> _glow;
    eng::Ref<eng::Node> _glowOuter;
    std::deque<TestEvent> _testEvents;

    std::array<Seg, PoolSize> _segs{};
    int _segNext = 0;
    int _segActiveCount = 0;
    std::shared_ptr<eng::Sprite> _segSprite;
    std::array<Seg, HaloPoolSize> _haloSegs{};
    int _haloNext = 0;
    int _haloActiveCount = 0;
    std::shared_ptr<eng::Sprite> _haloSprite;
    std::shared_ptr<eng::Sprite> _glowSprite;
};

}  // namespace trw
