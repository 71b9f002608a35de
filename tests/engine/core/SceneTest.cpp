/*
 * Builds small node trees, steps frames, and checks callback order, active state, destruction,
 * recycling, lookup and transforms. The recording components write to one shared list, which the
 * fixture connects before a test and disconnects after it. Adding a component to an active node
 * calls Awake and OnEnable at once, while Start and Update come with the frames. Destroy and
 * Recycle take effect at the end of a frame, so those tests check once before the frame and again
 * after it.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/Scene.h"
#include "engine/core/Time.h"

using namespace eng;

namespace {
// Points at the running test's list between SetUp and TearDown and is null otherwise, in which
// case recorders note nothing.
std::vector<std::string>* g_events = nullptr;

// Records every callback as "<tag>:<callback>".
class Recorder : public Component {
public:
    explicit Recorder(std::string tag) : _tag(std::move(tag)) {}
    std::string _tag;
    // Kept apart from the event list, so that a test can clear the list without losing the count.
    int updates = 0;

protected:
    void Note(const char* what) {
        if (g_events) g_events->push_back(_tag + ":" + what);
    }
    void Awake() override { Note("Awake"); }
    void OnEnable() override { Note("OnEnable"); }
    void Start() override { Note("Start"); }
    void Update() override {
        ++updates;
        Note("Update");
    }
    void OnDisable() override { Note("OnDisable"); }
    void OnDestroy() override { Note("OnDestroy"); }
};

// A recorder that updates in a chosen phase.
class PhasedRecorder : public Recorder {
public:
    PhasedRecorder(std::string tag, UpdatePhase phase) : Recorder(std::move(tag)), _phase(phase) {}

protected:
    UpdatePhase Phase() const override { return _phase; }

private:
    UpdatePhase _phase;
};

class SceneTest : public ::testing::Test {
protected:
    void SetUp() override {
        Time::Reset();
        g_events = &events;
    }
    // The tests hold their Scene as a local, so it is gone before this runs and its last OnDestroy
    // calls still reach the list.
    void TearDown() override { g_events = nullptr; }
    std::vector<std::string> events;
};
}  // namespace

TEST_F(SceneTest, LifecycleRunsInOrderAcrossFrames) {
    Scene scene;
    Node* n = scene.CreateNode("a");
    n->AddComponent<Recorder>("a");
    EXPECT_EQ(events, (std::vector<std::string>{"a:Awake", "a:OnEnable"}));
    scene.Frame(0.016f);
    scene.Frame(0.016f);
    EXPECT_EQ(events, (std::vector<std::string>{"a:Awake", "a:OnEnable", "a:Start", "a:Update", "a:Update"}));

    events.clear();
    // This just marks the node. It still gets its Update in the next frame, then OnDisable and
    // OnDestroy at the end of that frame.
    scene.Destroy(n);
    EXPECT_TRUE(events.empty()) << "destruction waits for the end of the frame";
    scene.Frame(0.016f);
    EXPECT_EQ(events, (std::vector<std::string>{"a:Update", "a:OnDisable", "a:OnDestroy"}));
}

TEST_F(SceneTest, UpdatesRunPhaseByPhaseInAddingOrderWithinEach) {
    Scene scene;
    Node* n = scene.CreateNode("n");
    n->AddComponent<PhasedRecorder>("late1", UpdatePhase::Late);
    n->AddComponent<PhasedRecorder>("default1", UpdatePhase::Default);
    n->AddComponent<PhasedRecorder>("input1", UpdatePhase::Input);
    // A plain Recorder names no phase and runs among the Default ones. It sits on another node,
    // yet follows default1, because the adding order counts across the whole scene.
    scene.CreateNode("m")->AddComponent<Recorder>("default2");
    n->AddComponent<PhasedRecorder>("late2", UpdatePhase::Late);
    n->AddComponent<PhasedRecorder>("input2", UpdatePhase::Input);
    scene.Frame(0.016f);
    // The first frame also brought the Start calls; they are dropped so that the lists compared
    // below hold updates alone.
    events.clear();
    for (int frame = 0; frame < 2; ++frame) {
        scene.Frame(0.016f);
        EXPECT_EQ(events, (std::vector<std::string>{"input1:Update", "input2:Update", "default1:Update",
                                                    "default2:Update", "late1:Update", "late2:Update"}));
        events.clear();
    }
}

TEST_F(SceneTest, InactiveNodeDefersAwakeAndSkipsUpdate) {
    Scene scene;
    Node* parent = scene.CreateNode("p");
    Node* child = scene.CreateNode("c", parent);
    parent->SetActive(false);
    // The component's own node is switched on, but its parent is off. That is enough to hold back
    // Awake as well as OnEnable until the parent comes on.
    auto* r = child->AddComponent<Recorder>("c");
    EXPECT_TRUE(events.empty());
    EXPECT_FALSE(child->ActiveInHierarchy());
    EXPECT_TRUE(child->ActiveSelf());
    scene.Frame(0.016f);
    EXPECT_EQ(r->updates, 0);

    parent->SetActive(true);
    EXPECT_EQ(events, (std::vector<std::string>{"c:Awake", "c:OnEnable"}));
    scene.Frame(0.016f);
    EXPECT_EQ(r->updates, 1);

    events.clear();
    parent->SetActive(false);
    // From here the component's own switch is off too, so the parent coming back on must not call
    // OnEnable. That is why the list holds a single entry.
    r->SetEnabled(false);  // already inactive: no second OnDisable
    parent->SetActive(true);
    EXPECT_EQ(events, (std::vector<std::string>{"c:OnDisable"}));
    r->SetEnabled(true);
    EXPECT_EQ(events.back(), "c:OnEnable");
}

namespace {
// Counts how often it was switched on and off, and what its node's first child looked like at that moment.
class Switched : public Component {
public:
    int enables = 0, disables = 0;
    bool childActiveAtLastCall = false;
    // Checks the balance of calls: a repeated OnEnable gives 2 and a missed one gives 0, and both
    // read as not on. A repeated OnDisable gives -1, which still reads as off and shows up at the
    // next OnEnable, when the balance is 0.
    bool On() const { return enables - disables == 1; }

protected:
    void Note() {
        const Node* node = GetNode();
        childActiveAtLastCall = node->ChildCount() > 0 && node->Child(0)->ActiveInHierarchy();
    }
    void OnEnable() override {
        ++enables;
        Note();
    }
    void OnDisable() override {
        ++disables;
        Note();
    }
};

// Works the answer out afresh from the nodes' own switches up to the root, as a yardstick for what
// ActiveInHierarchy reports. A null node counts as active.
bool ActiveByWalkingParents(const Node* n) {
    for (; n; n = n->Parent())
        if (!n->ActiveSelf()) return false;
    return true;
}
}  // namespace

TEST_F(SceneTest, ActiveInHierarchyFollowsAncestorsAndReparenting) {
    Scene scene;
    Node* r1 = scene.CreateNode("r1");
    Node* a = scene.CreateNode("a", r1);
    Node* b = scene.CreateNode("b", a);
    Node* c = scene.CreateNode("c", b);
    Node* r2 = scene.CreateNode("r2");
    // Switched off before its component is added, so that component has had no OnEnable and starts
    // with a balance of 0.
    r2->SetActive(false);
    const std::vector<Node*> all{r1, a, b, c, r2};
    std::vector<Switched*> parts;
    // Filled in the order of the node list, so index i means the same node in both.
    for (Node* n : all) parts.push_back(n->AddComponent<Switched>());

    // The steps build on one another: each starts from the tree the one before it left, so moving
    // or removing one changes what the later ones test.
    const std::vector<std::pair<const char*, std::function<void()>>> steps{
        {"middle off", [&] { a->SetActive(false); }},
        {"below an off node, off too", [&] { b->SetActive(false); }},
        {"middle on, b stays off", [&] { a->SetActive(true); }},
        {"b on again", [&] { b->SetActive(true); }},
        {"moved under an inactive root", [&] { b->SetParent(r2); }},
        {"that root on", [&] { r2->SetActive(true); }},
        {"grandchild moved back, keeping the world", [&] { c->SetParent(r1, true); }},
        {"top root off", [&] { r1->SetActive(false); }},
        {"grandchild made a root of its own", [&] { c->SetParent(nullptr); }},
        {"switched off, then moved under an active node",
         [&] {
             // At this point c is an active root and r2 is on. Its own switch must survive the
             // move: an active parent does not turn it on.
             c->SetActive(false);
             c->SetParent(r2);
         }},
        {"on under the active node", [&] { c->SetActive(true); }},
    };
    for (const auto& [what, step] : steps) {
        step();
        for (size_t i = 0; i < all.size(); ++i) {
            EXPECT_EQ(all[i]->ActiveInHierarchy(), ActiveByWalkingParents(all[i])) << what << ": " << all[i]->Name();
            // The callbacks have to agree with the state as well. Switching off b below the
            // inactive a, for example, changes b's own switch but not its state, so no second
            // OnDisable may come.
            EXPECT_EQ(parts[i]->On(), all[i]->ActiveInHierarchy()) << what << ": " << all[i]->Name();
        }
    }
}

TEST_F(SceneTest, SwitchedComponentSeesItsChildrenAlreadyChanged) {
    Scene scene;
    Node* parent = scene.CreateNode("p");
    Node* child = scene.CreateNode("c", parent);
    Node* root = scene.CreateNode("r");
    auto* s = parent->AddComponent<Switched>();
    EXPECT_TRUE(s->childActiveAtLastCall);
    // The child has to change before the parent's OnDisable runs; otherwise the flag would still
    // read true.
    parent->SetActive(false);
    EXPECT_FALSE(s->childActiveAtLastCall);
    parent->SetActive(true);
    EXPECT_TRUE(s->childActiveAtLastCall);
    root->SetActive(false);
    // Moving an active node under an inactive one counts as switching it off. This is the second
    // OnDisable, after the one from SetActive above.
    parent->SetParent(root);
    EXPECT_EQ(s->disables, 2);
    EXPECT_FALSE(s->childActiveAtLastCall);
    EXPECT_FALSE(child->ActiveInHierarchy());
}

TEST_F(SceneTest, ComponentAddedDuringUpdateStartsNextFrame) {
    struct Spawner : Component {
        void Update() override {
            // Adds a component while the scene is going through its updates; the test for null
            // keeps it to one. Awake and OnEnable run inside this call, Start and the first Update
            // in the next frame.
            if (!spawned) spawned = GetNode()->AddComponent<Recorder>("late");
        }
        Recorder* spawned = nullptr;
    };
    Scene scene;
    auto* s = scene.CreateNode("s")->AddComponent<Spawner>();
    scene.Frame(0.016f);
    ASSERT_NE(s->spawned, nullptr);
    EXPECT_EQ(s->spawned->updates, 0);
    scene.Frame(0.016f);
    EXPECT_EQ(s->spawned->updates, 1);
    EXPECT_EQ(events, (std::vector<std::string>{"late:Awake", "late:OnEnable", "late:Start", "late:Update"}));
}

TEST_F(SceneTest, DestroyTakesChildrenAndRefsReadAsGone) {
    Scene scene;
    Node* root = scene.CreateNode("root");
    Node* child = scene.CreateNode("child", root);
    auto* rc = child->AddComponent<Recorder>("child");
    // A Ref can still be asked once its object is gone. The plain pointers to root, child and rc
    // must not be used after the frame that destroys them.
    Ref<Node> childRef(child);
    Ref<Recorder> compRef(rc);
    Node* other = scene.CreateNode("other");
    auto* ro = other->AddComponent<Recorder>("other");
    Ref<Recorder> otherRef(ro);

    scene.Destroy(root);
    EXPECT_TRUE(childRef.Alive()) << "still there until the end of the frame";
    scene.Frame(0.016f);
    EXPECT_FALSE(childRef.Alive());
    EXPECT_FALSE(compRef.Alive());
    EXPECT_EQ(compRef.Get(), nullptr);
    EXPECT_TRUE(otherRef.Alive());
    // Root and child are gone, and the node called other is left.
    EXPECT_EQ(scene.NodeCount(), 1u);

    // A slot reused by a new object does not revive an old Ref.
    Node* fresh = scene.CreateNode("fresh");
    fresh->AddComponent<Recorder>("fresh");
    EXPECT_FALSE(compRef.Alive());
    EXPECT_FALSE(childRef.Alive());

    // Destroys the component alone. Its node stays, so other can still be asked for the component
    // and answers null.
    scene.Destroy(ro);
    scene.Frame(0.016f);
    EXPECT_FALSE(otherRef.Alive());
    EXPECT_EQ(other->GetComponent<Recorder>(), nullptr);
}

TEST_F(SceneTest, RecycleGoesLikeDestroyButKeepsTheObjectsSwitchedOff) {
    Scene scene;
    Node* root = scene.CreateNode("pooled");
    Node* child = scene.CreateNode("part", root);
    auto* rc = child->AddComponent<Recorder>("part");
    const Ref<Node> rootRef(root);
    const Ref<Recorder> compRef(rc);
    // One frame beforehand gets Start out of the way, so the later lists hold just what recycling
    // and reuse cause.
    scene.Frame(0.016f);
    events.clear();

    scene.Recycle(root);
    EXPECT_TRUE(root->DestroyPending());
    EXPECT_EQ(scene.Find("pooled"), nullptr) << "going, as a destroyed node is";
    EXPECT_TRUE(compRef.Alive()) << "still there until the end of the frame";
    scene.Frame(0.016f);
    EXPECT_FALSE(rootRef.Alive());
    EXPECT_FALSE(compRef.Alive()) << "every reference taken before reads as gone";
    EXPECT_EQ(scene.NodeCount(), 2u) << "but the objects stay";
    // The plain pointers still work here, unlike after Destroy, because the objects are kept. Just
    // the Refs taken earlier have been cut off.
    EXPECT_FALSE(root->DestroyPending());
    EXPECT_FALSE(root->ActiveSelf());
    EXPECT_EQ(events, (std::vector<std::string>{"part:Update", "part:OnDisable"})) << "disabled, not destroyed";

    // Taken again: switched on, it runs as before, under a new identity.
    events.clear();
    // Awake and Start do not run a second time, so state that must be fresh on reuse has to be set
    // in OnEnable or by whoever takes the node.
    root->SetActive(true);
    const Ref<Recorder> again(rc);
    scene.Frame(0.016f);
    EXPECT_TRUE(again.Alive());
    EXPECT_EQ(events, (std::vector<std::string>{"part:OnEnable", "part:Update"}));

    // A Destroy in the same frame wins over the recycling.
    scene.Recycle(root);
    scene.Destroy(root);
    scene.Frame(0.016f);
    EXPECT_FALSE(again.Alive());
    EXPECT_EQ(scene.NodeCount(), 0u);
}

TEST_F(SceneTest, DestroyInsideOnDestroyIsFlushedTheSameFrame) {
    struct Chain : Component {
        Node* next = nullptr;
        void OnDestroy() override {
            // Runs while the scene is already carrying out this frame's destructions. The scene
            // has to take in nodes added meanwhile, or b would live until the next frame.
            if (next) GetScene()->Destroy(next);
        }
    };
    Scene scene;
    Node* a = scene.CreateNode("a");
    Node* b = scene.CreateNode("b");
    a->AddComponent<Chain>()->next = b;
    Ref<Node> rb(b);
    scene.Destroy(a);
    scene.Frame(0.016f);
    EXPECT_FALSE(rb.Alive());
}

TEST_F(SceneTest, FindByNameKindAndPath) {
    Scene scene;
    Node* canvas = scene.CreateNode("Canvas");
    Node* hud = scene.CreateNode("HUD", canvas);
    Node* score = scene.CreateNode("Score", hud);
    Node* hidden = scene.CreateNode("Hidden", canvas);
    Node* deep = scene.CreateNode("Deep", hidden);
    // Hides Deep from Find as well, although Deep's own switch is still on.
    hidden->SetActive(false);
    score->AddComponent<Recorder>("s");
    deep->AddComponent<Recorder>("d");

    EXPECT_EQ(scene.Find("Score"), score);
    EXPECT_EQ(scene.Find("Hidden"), nullptr) << "find by name sees active nodes only";
    EXPECT_EQ(scene.Find("Deep"), nullptr);
    EXPECT_EQ(canvas->FindChild("HUD/Score"), score);
    EXPECT_EQ(canvas->FindChild("Hidden/Deep"), deep) << "paths reach inactive nodes";
    EXPECT_EQ(canvas->FindChild("HUD/Nope"), nullptr);
    EXPECT_EQ(scene.FindPath("Canvas/HUD/Score"), score);
    EXPECT_EQ(scene.FindAll<Recorder>().size(), 1u);
    EXPECT_EQ(scene.FindAll<Recorder>(true).size(), 2u);
    // Score and Deep both match when inactive nodes are included. HUD was created before Hidden,
    // so Score's recorder is met first.
    EXPECT_EQ(canvas->GetComponentInChildren<Recorder>(true)->_tag, "s");
}

TEST_F(SceneTest, WorldTransformFollowsParentChain) {
    Scene scene;
    Node* parent = scene.CreateNode("p");
    parent->LocalPosition = {1.f, 2.f, 0.f};
    parent->LocalScale = glm::vec3(2.f);
    parent->SetLocalEulerAngles({0.f, 0.f, 90.f});
    Node* child = scene.CreateNode("c", parent);
    child->LocalPosition = {1.f, 0.f, 0.f};
    // Scale, then rotation, then translation: (1,0,0) doubles to (2,0,0), turns by 90 degrees
    // about z to (0,2,0), and moves by (1,2,0) to (1,4,0).
    const glm::vec3 p = child->Position();
    EXPECT_NEAR(p.x, 1.f, 1e-5f);
    EXPECT_NEAR(p.y, 4.f, 1e-5f);
    // Takes a world position and works back through the parent to a local one. Here (0,0,0) less
    // (1,2,0) is (-1,-2,0), turned back it is (-2,1,0), and halved it is (-1,0.5,0).
    child->SetPosition({0.f, 0.f, 0.f});
    EXPECT_NEAR(glm::length(child->Position()), 0.f, 1e-5f);

    // Re-parenting while keeping the world placement.
    Node* other = scene.CreateNode("o");
    child->SetPosition({3.f, 3.f, 0.f});
    // With true, the local values are rewritten for the new parent. That parent has no scale of
    // its own, so the 2 the child had from its old parent has to move into the child's own scale.
    child->SetParent(other, true);
    EXPECT_NEAR(glm::distance(child->Position(), glm::vec3(3.f, 3.f, 0.f)), 0.f, 1e-5f);
    EXPECT_NEAR(child->LossyScale().x, 2.f, 1e-5f);
}

TEST_F(SceneTest, EulerAnglesComposeAboutZThenXThenY) {
    // The key light's angles (32, -24, 0) point it along (-0.345, -0.530, 0.775) with this convention.
    const glm::vec3 forward = EulerToQuat({32.f, -24.f, 0.f}) * glm::vec3(0.f, 0.f, 1.f);
    // The z angle is 0, so x turns first: (0,0,1) becomes (0,-0.530,0.848). Turning by -24 about y
    // then gives x = 0.848 * -0.407 = -0.345 and z = 0.848 * 0.914 = 0.775.
    EXPECT_NEAR(forward.x, -0.345f, 0.001f);
    EXPECT_NEAR(forward.y, -0.530f, 0.001f);
    EXPECT_NEAR(forward.z, 0.775f, 0.001f);
    // z first, then x: rotating (1,0,0) by z=90 gives +y; x=90 then sends +y to +z.
    const glm::vec3 v = EulerToQuat({90.f, 0.f, 90.f}) * glm::vec3(1.f, 0.f, 0.f);
    EXPECT_NEAR(v.z, 1.f, 1e-5f);
    // The round trip gives back the same three numbers because x, the middle turn, is well away
    // from 90 degrees. There, different triples describe the same rotation.
    const glm::vec3 back = QuatToEuler(EulerToQuat({20.f, 30.f, 40.f}));
    EXPECT_NEAR(back.x, 20.f, 1e-3f);
    EXPECT_NEAR(back.y, 30.f, 1e-3f);
    EXPECT_NEAR(back.z, 40.f, 1e-3f);
}

TEST_F(SceneTest, SceneTeardownDestroysEverything) {
    // Compared with the count from before, not with zero, since other objects may be alive at this
    // point.
    const int before = Object::LiveCount();
    {
        Scene scene;
        Node* a = scene.CreateNode("a");
        scene.CreateNode("b", a)->AddComponent<Recorder>("b");
    }
    EXPECT_EQ(Object::LiveCount(), before);
    // No frame was run, so the OnDestroy call comes from the Scene's own destructor.
    EXPECT_EQ(events.back(), "b:OnDestroy");
}
