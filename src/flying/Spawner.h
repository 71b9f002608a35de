#pragma once
// Spawner: throws waves of heads and bombs on a timer that shortens as the score grows, and keeps the list of the
// objects in flight in launch order.
#include <string>
#include <vector>

#include <glm/vec2.hpp>

#include "engine/core/Component.h"
#include "flying/FlyingPool.h"
#include "flying/HeadDefs.h"

namespace trw {

class GameManager;
class HalfPiece;
class Sliceable;

class Spawner : public eng::Component {
public:
    bool NaturalSpawningEnabled = true;

    int TotalSpawns() const { return _totalSpawns; }
    int ActiveCount() const { return static_cast<int>(_active.size()); }

    float CurrentInterval() const;
    Sliceable* SpawnHead(glm::vec2 pos, glm::vec2 vel);
    Sliceable* SpawnHeadDef(const HeadDefs::Def& def, glm::vec2 pos, glm::vec2 vel);
    Sliceable* SpawnBomb(glm::vec2 pos, glm::vec2 vel);
    Sliceable* ForceSpawnHead(const std::string& id, glm::vec2 pos, glm::vec2 vel);
    Sliceable* ForceSpawnBomb(glm::vec2 pos, glm::vec2 vel) { return SpawnBomb(pos, vel); }
    int CountBombs() const;
    // The heads and bombs made for throwing (diagnostics and tests).
    const FlyingPool& Pool() const { return _pool; }
    // A new list with the objects in flight, in launch order.
    std::vector<eng::Ref<Sliceable>> SnapshotActive() const { return _active; }
    // The same copy, made into a buffer the spawner keeps, so the blade's every move allocates nothing.
    std::vector<eng::Ref<Sliceable>>& SnapshotActiveInto();
    void Remove(Sliceable* s);
    void ClearAll();

protected:
    void Awake() override;
    void Update() override;

private:
    void SpawnTick();
    glm::vec2 RandomSpawnPos() const;
    static glm::vec2 RandomVelocity();
    static HeadDefs::Def PickHeadDef();

    int _totalSpawns = 0;
    std::vector<eng::Ref<Sliceable>> _active;
    std::vector<eng::Ref<Sliceable>> _snapshot;
    std::vector<eng::Ref<Sliceable>> _clearing;  // ClearAll's copy
    std::vector<HalfPiece*> _halves;             // ClearAll's list, kept between calls
    FlyingPool _pool;
    float _timer = 0.f;
    eng::Ref<GameManager> _gm;
};

}  // namespace trw
