/*
 * Launches a head or bomb, flies it while the game is playing and takes it out of play. InitHead
 * or InitBomb must run on each throw, as a reused object still carries the state of its last
 * flight. Whichever way an object goes, it also has to leave the spawner's list, which Update,
 * OnDisable and OnDestroy see to.
 */
#include "flying/Sliceable.h"

#include <cmath>

#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "flying/FlyingPool.h"
#include "flying/Spawner.h"
#include "game/GameManager.h"

namespace trw {

Sliceable::~Sliceable() {
    if (_pool) _pool->Forget(this);
}

void Sliceable::JoinPool(FlyingPool* pool, bool bomb) {
    _pool = pool;
    IsBomb = bomb;
    // Room for the longest record of the catalogue, so that a pooled head takes any kind without allocating.
    for (const HeadDefs::Def& d : HeadDefs::All()) {
        // A smaller reserve does not shrink a string, so after the loop each one has room for its
        // longest value.
        Def.Id.reserve(d.Id.size());
        Def.NameKey.reserve(d.NameKey.size());
        Def.SloganKey.reserve(d.SloganKey.size());
    }
}

void Sliceable::Remove() {
    eng::Node* node = GetNode();
    if (!node) return;
    if (_pool) {
        GetScene()->Recycle(node);
    } else {
        GetScene()->Destroy(node);
    }
}

void Sliceable::InitCommon(glm::vec2 pos, glm::vec2 vel, float spin) {
    // A reused object may have been cut last time; left set, this would keep its next fall from
    // counting as a miss.
    _isSliced = false;
    GetNode()->LocalRotation = glm::quat(1.f, 0.f, 0.f, 0.f);
    GetNode()->SetPosition({pos.x, pos.y, 0.f});
    Velocity = vel;
    SpinDegPerSec = spin;
    // A random point in the full circle, so that objects thrown together do not wobble in step.
    _phase = eng::Random::Range(0.f, 6.2831855f);
    _spinAngle = eng::Random::Range(0.f, 360.f);
}

void Sliceable::InitHead(const HeadDefs::Def& def, glm::vec2 pos, glm::vec2 vel, float spin) {
    Def = def;
    IsBomb = false;
    HitRadius = GameManager::HeadRadius;
    InitCommon(pos, vel, spin);
    AttachBody(false);
    GetNode()->LocalScale = glm::vec3(GameManager::HeadScale);
}

void Sliceable::InitBomb(glm::vec2 pos, glm::vec2 vel, float spin) {
    // Fields are set one by one because assigning a new Def could replace the strings and lose the
    // room reserved in JoinPool.
    Def.Id = "bomb";
    Def.NameKey.clear();
    Def.SloganKey.clear();
    Def.IsRuvo = false;
    Def.Points = 0;
    IsBomb = true;
    HitRadius = 1.02f;
    InitCommon(pos, vel, spin);
    AttachBody(true);
    GetNode()->LocalScale = glm::vec3(GameManager::BombScale);
    // The front is built only when there is none to reuse.
    if (!ReuseBombFront(GameManager::Instance())) BuildBombFront(GameManager::Instance());
}

void Sliceable::Update() {
    GameManager* gm = GameManager::Instance();
    if (!gm || gm->CurrentState != GameManager::State::Playing) return;

    const float dt = eng::Time::DeltaTime();
    eng::Node* node = GetNode();
    Velocity.y += -GameManager::Gravity * dt;
    glm::vec3 p = node->Position();
    p.x += Velocity.x * dt;
    p.y += Velocity.y * dt;
    node->SetPosition(p);
    const float y = p.y;
    _spinAngle += SpinDegPerSec * dt;

    const float a = IsBomb ? 6.f : 12.f;
    const float t = static_cast<float>(eng::Time::TimeSinceStart());
    // The wobble follows the running clock instead of adding up, so it stays bounded: up to 12
    // degrees in x and 9.6 in y for a head, 6 and 4.8 for a bomb.
    const float tiltX = a * std::sin(1.3f * t + _phase);
    const float tiltY = 0.8f * a * std::sin(0.9f * t + 1.7f * _phase);
    node->SetRotation(eng::EulerToQuat({tiltX, tiltY, _spinAngle}));

    if (eng::Node* front = _frontGroup.Get()) AnimateBombFront(front, tiltX, tiltY, t);

    // The downward check matters because a throw may start below the miss line and must not count
    // on its way up. Cut objects skip this and fall on to the despawn line.
    if (!_isSliced && Velocity.y < 0.f && y < gm->MissY()) {
        gm->OnMiss(this);
        return;
    }
    if (y < gm->DespawnY()) {
        // Leaves the list at once rather than at the end of the frame. OnDisable or OnDestroy asks
        // for the same again later, so the spawner's Remove has to accept an object it no longer
        // holds.
        gm->Spawner->Remove(this);
        Remove();
    }
}

void Sliceable::OnDisable() {
    // A pooled object switched off at its recycling leaves the list of objects in flight, as a destroyed one does.
    // (Without its pool the spawner that owned the pool is gone.)
    if (!_pool) return;
    GameManager* gm = GameManager::Instance();
    if (gm && gm->Spawner) gm->Spawner->Remove(this);
}

// Objects without a pool leave the spawner's list here, as OnDisable returns early for them.
void Sliceable::OnDestroy() {
    GameManager* gm = GameManager::Instance();
    if (gm) gm->Spawner->Remove(this);
}

}  // namespace trw
