#pragma once
// FlyingPool: the heads and bombs in flight, made ahead and reused, so that throwing one creates, destroys and
// allocates nothing once the pool has grown to the busiest moment.
//
// Each pooled object is a scene object with its Sliceable and mesh renderer (a bomb with its front parts, built
// once), kept switched off while idle. Take() hands out an idle one, switched on (making another only when every
// one is in flight); an object that is cut, missed, falls away or is cleared goes back through
// Sliceable::Remove, which recycles its scene object at the end of the frame (Scene::Recycle): to everyone
// holding a reference it is gone, as a destroyed object would be, and the pool may hand it out again.
#include <vector>

namespace eng {
class Scene;
}

namespace trw {

class Sliceable;

class FlyingPool {
public:
    // Enough heads for the fullest waves in the air at once, and a bomb or two.
    static constexpr int InitialHeads = 16;
    static constexpr int InitialBombs = 2;

    FlyingPool() = default;
    FlyingPool(const FlyingPool&) = delete;
    FlyingPool& operator=(const FlyingPool&) = delete;
    ~FlyingPool();

    // Makes the idle objects in the scene (again after the scene changed).
    void Build(eng::Scene& scene, int heads = InitialHeads, int bombs = InitialBombs);
    // An idle head or bomb, switched on; its Init* call makes it what it is. Null without a scene.
    Sliceable* TakeHead() { return Take(_heads, false); }
    Sliceable* TakeBomb() { return Take(_bombs, true); }
    // A pooled object whose scene object is destroyed after all (the scene going, say) leaves the pool.
    void Forget(const Sliceable* s);

    int Size() const { return static_cast<int>(_heads.size() + _bombs.size()); }
    int IdleCount() const;

private:
    Sliceable* Take(std::vector<Sliceable*>& list, bool bomb);
    Sliceable* Make(bool bomb);

    eng::Scene* _scene = nullptr;
    // Plain pointers: a recycled object gets a new identity, which a Ref would not follow. Each object tells the
    // pool when it is destroyed (Forget), and the pool tells its objects when it goes.
    std::vector<Sliceable*> _heads;
    std::vector<Sliceable*> _bombs;
};

}  // namespace trw
