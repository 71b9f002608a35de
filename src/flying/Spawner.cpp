/*
 * A countdown that runs only during play launches either a lone bomb or a small wave of heads.
 * Each launch takes an object from the pool, sets it up with position, velocity and spin, and
 * appends it to _active, the list that bomb counting, snapshots and clearing work from. Remove
 * takes one object out of that list, while ClearAll empties the field and restarts the countdown.
 */
#include "flying/Spawner.h"

#include <algorithm>
#include <cstdio>

#include "engine/core/Assert.h"
#include "engine/core/Node.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "flying/HalfPiece.h"
#include "flying/Sliceable.h"
#include "game/GameManager.h"

namespace trw {

void Spawner::Awake() {
    _gm = GameManager::Instance();
    _active.reserve(64);
    _snapshot.reserve(64);
    _clearing.reserve(64);
    _pool.Build(*GetScene());
}

void Spawner::Update() {
    // The controller may not be published yet when Awake runs, so the lookup is repeated until it
    // succeeds.
    if (!_gm) _gm = GameManager::Instance();
    GameManager* gm = _gm.Get();
    if (!gm || gm->CurrentState != GameManager::State::Playing || !NaturalSpawningEnabled) return;
    _timer -= eng::Time::DeltaTime();
    if (_timer <= 0.f) {
        SpawnTick();
        _timer = CurrentInterval();
    }
}

// Seconds between waves, falling linearly with the score: 0.9 at 0, 0.725 at 50, and 0.55 from 100
// on, where the clamp holds it.
float Spawner::CurrentInterval() const {
    const GameManager* gm = _gm.Get();
    const float score = gm ? static_cast<float>(gm->Score()) : 0.f;
    const float t = std::clamp(score / 100.f, 0.f, 1.f);
    return t * -0.35f + 0.9f;
}

void Spawner::SpawnTick() {
    GameManager* gm = _gm.Get();
    // A bomb needs more than 5 s of play, no other bomb in flight and a one-in-ten draw; it then
    // takes the whole tick, so no heads launch with it.
    if (gm->GameElapsed() > 5.f && CountBombs() == 0 && eng::Random::Range(0.f, 1.f) < 0.1f) {
        const glm::vec2 pos = RandomSpawnPos();
        const glm::vec2 vel = RandomVelocity();
        SpawnBomb(pos, vel);
        return;
    }
    int count = 1;
    if (gm->Score() >= 30 && eng::Random::Range(0.f, 1.f) < 0.25f) count = eng::Random::RangeInt(2, 4);
    for (int i = 0; i < count; ++i) {
        const glm::vec2 pos = RandomSpawnPos();
        const glm::vec2 vel = RandomVelocity();
        SpawnHeadDef(PickHeadDef(), pos, vel);
    }
}

glm::vec2 Spawner::RandomSpawnPos() const {
    const GameManager* gm = _gm.Get();
    const float w = gm ? gm->HalfWidth() : 4.5f;
    // Keeps launches 0.9 units inside either edge: a half width of 4.5 gives x from -3.6 to 3.6.
    const float x = eng::Random::Range(0.9f - w, w - 0.9f);
    return {x, gm ? gm->SpawnY() : -6.2f};
}

glm::vec2 Spawner::RandomVelocity() {
    const float vx = eng::Random::Range(-1.2f, 1.2f);
    const float vy = eng::Random::Range(13.f, 16.f);
    return {vx, vy};
}

HeadDefs::Def Spawner::PickHeadDef() {
    const auto& all = HeadDefs::All();
    // The first definition is the rare one, at 3%; the remaining draws pick among the entries
    // after it.
    if (eng::Random::Range(0.f, 1.f) < 0.03f) return all[0];
    return all[static_cast<size_t>(eng::Random::RangeInt(1, HeadDefs::Count))];
}

Sliceable* Spawner::SpawnHeadDef(const HeadDefs::Def& def, glm::vec2 pos, glm::vec2 vel) {
    Sliceable* s = _pool.TakeHead();
    // "Head_" + the id, without building a string.
    char name[64];
    std::snprintf(name, sizeof name, "Head_%s", def.Id.c_str());
    s->GetNode()->SetName(name);
    const float spin = eng::Random::Range(-220.f, 220.f);
    s->InitHead(def, pos, vel, spin);
    _active.emplace_back(s);
    ++_totalSpawns;
    return s;
}

Sliceable* Spawner::SpawnHead(glm::vec2 pos, glm::vec2 vel) {
    return SpawnHeadDef(PickHeadDef(), pos, vel);
}

Sliceable* Spawner::SpawnBomb(glm::vec2 pos, glm::vec2 vel) {
    Sliceable* s = _pool.TakeBomb();
    s->GetNode()->SetName("Bomb");
    const float spin = eng::Random::Range(-90.f, 90.f);
    s->InitBomb(pos, vel, spin);
    _active.emplace_back(s);
    ++_totalSpawns;
    return s;
}

Sliceable* Spawner::ForceSpawnHead(const std::string& id, glm::vec2 pos, glm::vec2 vel) {
    return SpawnHeadDef(HeadDefs::Find(id), pos, vel);
}

int Spawner::CountBombs() const {
    int n = 0;
    // A reference whose object is gone yields null and is not counted.
    for (const auto& ref : _active)
        if (const Sliceable* s = ref.Get(); s && s->IsBomb) ++n;
    return n;
}

std::vector<eng::Ref<Sliceable>>& Spawner::SnapshotActiveInto() {
    // Overwrites the previous snapshot, so a caller must finish with the returned list before
    // anyone asks for another.
    _snapshot.assign(_active.begin(), _active.end());
    return _snapshot;
}

void Spawner::Remove(Sliceable* s) {
    auto it = std::find_if(_active.begin(), _active.end(), [s](const eng::Ref<Sliceable>& r) { return r.Is(s); });
    // Erasing in place keeps the others in launch order; an object not listed changes nothing.
    if (it != _active.end()) _active.erase(it);
    ENG_ASSERT(std::none_of(_active.begin(), _active.end(), [s](const eng::Ref<Sliceable>& r) { return r.Is(s); }),
               "an object is in flight once in the spawner's list");
}

void Spawner::ClearAll() {
    eng::Scene* scene = GetScene();
    // Walk a copy of its own (a cut's pass may be walking the snapshot): an object that goes leaves the list.
    _clearing.assign(_active.begin(), _active.end());
    for (const auto& ref : _clearing)
        if (Sliceable* s = ref.Get()) s->Remove();
    _clearing.clear();
    _active.clear();
    scene->FindAllInto(_halves, true);
    for (HalfPiece* half : _halves) half->Remove();
    _halves.clear();
    // After a clear, the next launch comes 0.35 s into play.
    _timer = 0.35f;
}

}  // namespace trw
