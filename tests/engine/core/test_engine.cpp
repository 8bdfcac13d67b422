/*
 * Drives an Engine frame by frame and checks when hooks run, in what order, and what can still be
 * reached at that moment. Most components append a line to the shared journal when called, so a
 * test can compare a whole sequence at once. Tests build objects directly or through scene
 * callbacks, advance time with frame(), and clear the journal once the set-up calls are past. Each
 * test gets a fresh Engine, but the journal and the statics of Singleton outlive it and have to be
 * reset by hand.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>

#include "engine/core/engine.hpp"
#include "test_components.hpp"

namespace fr::test {
namespace {

class EngineTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The journal is one static vector for the whole process, while the engine member is new
        // for each test. Without this, the expected sequences would begin with the lines of an
        // earlier test.
        journal().clear();
        engine.log().set_echo(false);
    }
    void run(int frames, float dt = 1.0f / 60) {
        for (int i = 0; i < frames; ++i) engine.frame(dt);
    }
    Engine engine;
};

// A singleton in the style the game uses: registers at awake unless a live one exists.
class Singleton : public Component {
    FR_COMPONENT(Singleton)
public:
    // Static, so it outlasts the engine that owns the component; the test that uses it clears it
    // before and after.
    static inline Ref<Singleton> Instance;
    static inline bool keep = false;
    void awake() override {
        // A Ref reads empty once its target is destroyed, so a registration left from an unloaded
        // scene does not block the new object. Only a live instance makes the newcomer remove
        // itself.
        if (Instance) {
            engine().destroy(game_object());
        } else {
            Instance = this;
            if (keep) engine().keep_across_loads(game_object());
        }
    }
};
FR_DEFINE_COMPONENT(Singleton) { type.name("Singleton"); }

// The objects are made plain, early, plain. Execution order moves B to the front of both the awake
// and the start phase, while A and C keep their creation order behind it.
TEST_F(EngineTest, SceneLoadRunsEveryAwakeBeforeAnyStartInExecutionOrder) {
    engine.add_scene([](Engine& e) {
        e.create_object("a").add_component<Recorder>().label = "A";
        e.create_object("b").add_component<EarlyRecorder>().label = "B";
        e.create_object("c").add_component<Recorder>().label = "C";
    });
    engine.load_scene_now(0);
    run(1);
    // A scene build holds awake back until every object exists, so awake sees the scene's field values.
    const std::vector<std::string> expected = {"B.awake", "B.enable", "A.awake", "A.enable", "C.awake",
                                               "C.enable", "B.start", "A.start", "C.start"};
    EXPECT_EQ(journal(), expected);

    journal().clear();
    // Unlike load_scene_now, this only asks for the load, which happens during a following frame;
    // the second frame leaves time for the starts.
    engine.load_scene(0);
    run(2);
    ASSERT_GE(journal().size(), 12u);
    // Old scene: disable + destroy; new scene: three awakes, then starts with B first.
    std::vector<std::string> starts;
    // The initial values suit the search: first_start begins past the end so that std::min can
    // lower it, and last_awake only grows. Comparing these two is enough to show that no start
    // came before an awake.
    std::size_t last_awake = 0, first_start = journal().size();
    for (std::size_t i = 0; i < journal().size(); ++i) {
        const auto& j = journal()[i];
        if (j.ends_with(".awake")) last_awake = i;
        if (j.ends_with(".start")) {
            first_start = std::min(first_start, i);
            starts.push_back(j);
        }
    }
    EXPECT_LT(last_awake, first_start);
    EXPECT_EQ(starts, (std::vector<std::string>{"B.start", "A.start", "C.start"}));
}

TEST_F(EngineTest, SingletonFromEarlierSceneReadsAsNoneUnlessKept) {
    Singleton::Instance = nullptr;
    Singleton::keep = false;
    engine.add_scene([](Engine& e) { e.create_object("manager").add_component<Singleton>(); });
    engine.load_scene_now(0);
    ASSERT_TRUE(Singleton::Instance);
    const auto first = Singleton::Instance->instance_id();  // addresses may be reused; ids are not
    engine.load_scene(0);
    run(1);
    // The first one died with its scene, so the new one registered itself.
    ASSERT_TRUE(Singleton::Instance);
    // Compared by id because the new component may sit at the address of the old one, where a
    // pointer comparison would wrongly call them the same.
    EXPECT_NE(Singleton::Instance->instance_id(), first);
    EXPECT_EQ(engine.find_objects_of_type<Singleton>().size(), 1u);

    // Kept across loads: later copies destroy themselves and the first stays registered.
    Singleton::Instance = nullptr;
    // With keep set, the copy made by the next load finds Instance empty, registers and asks to be
    // kept. The load after that makes another copy, which finds the first alive and destroys its
    // own object.
    Singleton::keep = true;
    engine.load_scene(0);
    run(1);
    ASSERT_TRUE(Singleton::Instance);
    const auto kept = Singleton::Instance->instance_id();
    engine.load_scene(0);
    // The duplicate's destroy is deferred, so it still exists for a while after its awake. The
    // extra frame makes sure it is gone before instances are counted.
    run(2);
    ASSERT_TRUE(Singleton::Instance);
    EXPECT_EQ(Singleton::Instance->instance_id(), kept);
    EXPECT_EQ(engine.find_objects_of_type<Singleton>().size(), 1u);
    Singleton::Instance = nullptr;
    Singleton::keep = false;
}

// Looks around while its tree is being unloaded: what is still there for it to see.
class UnloadWitness : public Recorder {
    FR_COMPONENT(UnloadWitness)
public:
    void on_destroy() override {
        // The base call goes first so that the label's destroy line stands ahead of the sighting,
        // as the expected sequences have it.
        Recorder::on_destroy();
        journal().push_back(std::string(target ? "earlier tree alive" : "earlier tree gone") + ", " +
                            std::to_string(engine().find_objects_of_type<Recorder>().size()) + " recorders, " +
                            std::to_string(engine().roots().size()) + " roots");
    }
};
FR_DEFINE_COMPONENT(UnloadWitness) {
    type.name("UnloadWitness");
    type.field("label", &Recorder::label);
    type.field("target", &Recorder::target);
}

// The witness sits on the second tree to be unloaded and holds a handle to the first. The two
// roots it reports are "kept" and its own object "b", which stays listed while its hooks run. It
// is counted among the recorders because a look-up by Recorder also finds derived types.
TEST_F(EngineTest, SceneUnloadRunsEachTreesHooksInTurnAndLaterTreesSeeEarlierOnesGone) {
    engine.add_scene([](Engine& e) {
        auto& a = e.create_object("a");
        a.add_component<Recorder>().label = "A";
        e.create_object("a2", &a).add_component<Recorder>().label = "A2";
        auto& kept = e.create_object("kept");
        kept.add_component<Recorder>().label = "K";
        if (e.scene_index() == 0) e.keep_across_loads(kept);
        auto& b = e.create_object("b");
        auto& witness = b.add_component<UnloadWitness>();
        witness.label = "B";
        witness.target = a;
        b.add_component<Recorder>().label = "B2";
    });
    engine.add_scene([](Engine&) {});
    engine.load_scene_now(0);
    run(1);
    journal().clear();
    engine.load_scene(1);
    run(1);
    // Tree by tree: all its disables, then all its destroys; the kept tree sees none.
    const std::vector<std::string> expected = {
        "A.disable", "A2.disable", "A.destroy", "A2.destroy", "B.disable", "B2.disable", "B.destroy",
        // The first tree's handles are dead and its components gone from look-ups: K, B and B2 remain.
        "earlier tree gone, 3 recorders, 2 roots", "B2.destroy"};
    EXPECT_EQ(journal(), expected);
    EXPECT_EQ(engine.object_count(), 1u);
    EXPECT_EQ(engine.find_objects_of_type<Recorder>().size(), 1u);
    EXPECT_EQ(engine.components().size(), 1u);
}

TEST_F(EngineTest, TreesDestroyedInOneFrameGoInTurnAndLaterOnesSeeEarlierOnesGone) {
    auto& a = engine.create_object("a");
    a.add_component<Recorder>().label = "A";
    auto& b = engine.create_object("b");
    auto& witness = b.add_component<UnloadWitness>();
    witness.label = "B";
    witness.target = a;
    engine.create_object("c").add_component<Recorder>().label = "C";
    run(1);
    journal().clear();
    // Both calls only mark their trees; the next frame takes them down one after the other. When
    // B's destroy runs, the handle to a is already empty, while b and c are still listed, which
    // gives 2 recorders and 2 roots.
    engine.destroy(a);
    engine.destroy(b);
    run(1);
    const std::vector<std::string> expected = {"A.disable", "A.destroy", "B.disable", "B.destroy",
                                               "earlier tree gone, 2 recorders, 2 roots"};
    EXPECT_EQ(journal(), expected);
    EXPECT_EQ(engine.object_count(), 1u);
    EXPECT_EQ(engine.components().size(), 1u);
}

TEST_F(EngineTest, DestroyIsDeferredAndHandlesReadEmptyAfterwards) {
    auto& parent = engine.create_object("parent");
    auto& child = engine.create_object("child", &parent);
    auto& rec = child.add_component<Recorder>();
    Ref<GameObject> child_ref = child;
    Ref<Recorder> rec_ref = rec;
    // Only the parent is named, yet the child is marked with it at once and goes in the same
    // frame. The plain references child and rec dangle after that frame, so the later checks go
    // through the Ref handles.
    engine.destroy(parent);
    EXPECT_TRUE(child_ref);  // still there until the end of the frame
    EXPECT_TRUE(child.destroy_pending());
    run(1);
    EXPECT_FALSE(child_ref);
    EXPECT_FALSE(rec_ref);
    EXPECT_EQ(engine.object_count(), 0u);
    EXPECT_EQ(journal().back(), "r.destroy");
}

TEST_F(EngineTest, ActiveChildCountFollowsChildrenComingGoingAndSwitching) {
    auto& pool = engine.create_object("pool");
    auto& other = engine.create_object("other");
    auto& a = engine.create_object("a", &pool);
    auto& b = engine.create_object("b", &pool);
    auto& loose = engine.create_object("loose");
    auto& spare = engine.create_object("spare", &other);
    spare.set_active(false);
    // The steps build on one another and must keep their order. The count goes by each child's own
    // switch, not by whether it is active in the hierarchy, so turning the pool itself off leaves
    // it at 1. Towards the end b, loose and the copy of b make 3; b leaves for 2, loose is
    // destroyed for 1, and switching spare on gives 2 again.
    const struct {
        const char* change;
        std::function<void()> apply;
        int count;
    } steps[] = {
        {"two children made", [] {}, 2},
        {"one switched off", [&] { a.set_active(false); }, 1},
        {"switched off twice", [&] { a.set_active(false); }, 1},
        {"the pool itself off", [&] { pool.set_active(false); }, 1},
        {"the pool on again", [&] { pool.set_active(true); }, 1},
        {"an active root joins", [&] { loose.transform().set_parent(&pool.transform()); }, 2},
        {"an inactive child joins", [&] { spare.transform().set_parent(&pool.transform()); }, 2},
        {"an inactive copy", [&] { engine.instantiate_local(spare, pool.transform()); }, 2},
        {"an active copy", [&] { engine.instantiate_local(b, pool.transform()); }, 3},
        {"one leaves", [&] { b.transform().set_parent(&other.transform()); }, 2},
        {"one destroyed", [&] { engine.destroy(loose); run(1); }, 1},
        {"the inactive one on", [&] { spare.set_active(true); }, 2},
    };
    for (const auto& step : steps) {
        step.apply();
        int walked = 0;
        // Counted afresh from the child list, so a reported count that drifted away from the real
        // children would show.
        for (const GameObject* child : pool.children()) walked += child->active_self() ? 1 : 0;
        EXPECT_EQ(pool.active_child_count(), step.count) << step.change;
        EXPECT_EQ(walked, step.count) << step.change;
    }
    // It lost the inactive spare, which never counted, and gained the active b.
    EXPECT_EQ(other.active_child_count(), 1);
}

TEST_F(EngineTest, DestroyingLeavesExactlyTheOthersListedWhicheverOrderComponentsJoined) {
    // A component made before another but added after it breaks the list's id order.
    const std::vector<int> gone = {3, 17, 0, 99};
    for (const bool late_join : {false, true}) {
        Engine e;
        std::vector<GameObject*> objects;
        // Made before all the others, so it has the lowest id. In the first round it stays with
        // this pointer and never joins the engine; in the second, object 50 takes it over as a
        // second Recorder.
        auto early = std::make_unique<Recorder>();
        for (int i = 0; i < 100; ++i) {
            objects.push_back(&e.create_object("o" + std::to_string(i)));
            objects.back()->add_component<Recorder>();
        }
        if (late_join) objects[50]->add_component(std::move(early));
        e.frame(1.0f / 60);
        // Taken from the list's own order before anything is destroyed, leaving out the components
        // on the four doomed objects: 96 of 100 remain, or 97 of 101 with the late joiner. Owners
        // are matched by position in objects, since the place of a component in the list need not
        // equal its object's number.
        std::vector<std::uint64_t> expected;
        for (const Component* c : e.components()) {
            const auto at = std::find(objects.begin(), objects.end(), &c->game_object()) - objects.begin();
            if (std::find(gone.begin(), gone.end(), at) == gone.end()) expected.push_back(c->instance_id());
        }
        for (int i : gone) {  // one a frame, as pickups go
            // Each index is used once, because the pointer stored there dangles as soon as the
            // following frame has run.
            e.destroy(*objects[static_cast<std::size_t>(i)]);
            e.frame(1.0f / 60);
        }
        std::vector<std::uint64_t> listed;
        for (const Component* c : e.components()) listed.push_back(c->instance_id());
        EXPECT_EQ(listed, expected) << late_join;
        EXPECT_EQ(e.find_objects_of_type<Recorder>().size(), expected.size()) << late_join;
    }
}

TEST_F(EngineTest, FindObjectOfTypeGivesTheFirstLiveOneInCreationOrderAsTheSceneChanges) {
    // The object is switched only after its component is added, so an inactive one is still made
    // and labelled like the rest. The address returned is good until that object is destroyed.
    auto make = [&](const char* label, bool active) {
        auto& o = engine.create_object(label);
        o.add_component<Recorder>().label = label;
        o.set_active(active);
        return &o;
    };
    GameObject* a = make("A", false);
    GameObject* b = make("B", true);
    GameObject* c = make("C", true);
    auto first = [&] {
        Recorder* r = engine.find_object_of_type<Recorder>();
        return r ? r->label : std::string("none");
    };
    // Each step starts from the state the last one left. With A and B off only C is live; A coming
    // on takes first place again because it was made first, and D joining last raises the count to
    // 3 without changing the answer. Destroying A leaves C and D.
    const struct {
        const char* change;
        std::function<void()> apply;
        const char* first;
        std::size_t live;
    } steps[] = {
        {"as made", [] {}, "B", 2},
        {"B off", [&] { b->set_active(false); }, "C", 1},
        {"A on", [&] { a->set_active(true); }, "A", 2},
        {"a later one joins", [&] { make("D", true); }, "A", 3},
        {"A destroyed", [&] { engine.destroy(*a); run(1); }, "C", 2},
        {"C and D off", [&] { c->set_active(false); engine.find_object("D")->set_active(false); }, "none", 0},
    };
    for (const auto& step : steps) {
        step.apply();
        EXPECT_EQ(first(), step.first) << step.change;
        EXPECT_EQ(engine.find_objects_of_type<Recorder>().size(), step.live) << step.change;
        // Nothing changed since the first question, so the answer must not either; this also
        // covers an answer remembered from the earlier call.
        EXPECT_EQ(first(), step.first) << step.change << ", asked again";
    }
}

TEST_F(EngineTest, ActivationDrivesAwakeEnableDisable) {
    auto& root = engine.create_object("root");
    // Switched off before the child exists, so the child is created under an inactive parent: its
    // own switch is on, but it is not active in the hierarchy, and no hook runs yet.
    root.set_active(false);
    auto& child = engine.create_object("child", &root);
    auto& rec = child.add_component<Recorder>();
    EXPECT_TRUE(journal().empty());  // created inactive: awake waits for activation
    EXPECT_FALSE(child.active_in_hierarchy());
    EXPECT_TRUE(child.active_self());
    root.set_active(true);
    EXPECT_EQ(journal(), (std::vector<std::string>{"r.awake", "r.enable"}));
    run(1);
    EXPECT_EQ(rec.updates, 1);
    root.set_active(false);
    run(3);
    EXPECT_EQ(rec.updates, 1);
    EXPECT_EQ(journal().back(), "r.disable");
    // The component's own switch counts as well as the tree's. With it off, activating the root
    // gives no enable, so the last entry is still a disable and updates stays at 1.
    rec.set_enabled(false);
    root.set_active(true);
    run(1);
    EXPECT_EQ(rec.updates, 1);
    EXPECT_EQ(journal().back(), "r.disable");
}

TEST_F(EngineTest, CopyRemapsInternalReferencesAndKeepsOutsideOnes) {
    auto& outside = engine.create_object("outside");
    auto& tmpl = engine.create_object("template");
    auto& inner = engine.create_object("inner", &tmpl);
    auto& a = tmpl.add_component<Recorder>();
    auto& b = inner.add_component<Recorder>();
    a.label = "A";
    a.target = inner;
    a.partner = b;
    // One reference into the copied tree and one out of it: in the copy the first has to lead to
    // the copied root, and the second to the very same outside object.
    a.list = {Ref<GameObject>(tmpl), Ref<GameObject>(outside)};
    inner.set_tag("Path");
    inner.set_layer(7);
    inner.transform().set_local_position({1, 2, 3});

    GameObject& copy = engine.instantiate(tmpl, {10, 0, 0}, glm::quat(1, 0, 0, 0));
    auto* ca = copy.get_component<Recorder>();
    ASSERT_NE(ca, nullptr);
    EXPECT_EQ(ca->label, "A");
    GameObject* copied_inner = copy.find_child("inner");
    ASSERT_NE(copied_inner, nullptr);
    EXPECT_EQ(ca->target.get(), copied_inner);
    EXPECT_EQ(ca->partner.get(), copied_inner->get_component<Recorder>());
    EXPECT_EQ(ca->list[0].get(), &copy);
    EXPECT_EQ(ca->list[1].get(), &outside);
    EXPECT_EQ(copied_inner->tag(), "Path");
    EXPECT_EQ(copied_inner->layer(), 7);
    // The copied root is placed at x = 10 without rotation and inner keeps its local x of 1, which
    // gives 11.
    EXPECT_FLOAT_EQ(copied_inner->transform().position().x, 11.0f);
}

TEST_F(EngineTest, InstantiateLocalKeepsTemplatePoseUnderParent) {
    auto& holder = engine.create_object("holder");
    holder.transform().set_position({5, 0, 0});
    holder.transform().set_local_euler_angles({0, 90, 0});
    auto& tmpl = engine.create_object("button");
    tmpl.transform().set_local_position({0, 1, 2});
    GameObject& copy = engine.instantiate_local(tmpl, holder.transform());
    EXPECT_EQ(copy.parent(), &holder);
    EXPECT_EQ(copy.transform().local_position(), glm::vec3(0, 1, 2));
    // The holder stands at x = 5, and the local z of 2 is turned onto +x, which gives 7 and leaves
    // nothing on z. The tolerance covers rounding in the rotation.
    const glm::vec3 world = copy.transform().position();
    EXPECT_NEAR(world.x, 7.0f, 1e-5);  // local +z turned by yaw 90 points along +x
    EXPECT_NEAR(world.z, 0.0f, 1e-5);
}

// Pins the order of one frame.
class OrderProbe : public Component {
    FR_COMPONENT(OrderProbe)
public:
    // Set by the test after add_component, which is early enough because start and the later hooks
    // first run inside a frame. The hooks do not check it for null.
    std::vector<std::string>* out = nullptr;
    void start() override {
        out->push_back("start");
        start_routine(Loop());
    }
    void fixed_update() override { out->push_back("fixed"); }
    void update() override { out->push_back("update"); }
    Routine Loop() {
        for (;;) {
            // Waits before it writes, so a routine started in the first frame leaves its first
            // entry in the second. The loop has no exit of its own.
            co_await next_frame();
            out->push_back("routine");
        }
    }
};
FR_DEFINE_COMPONENT(OrderProbe) { type.name("OrderProbe"); }

class LateService : public EngineService {
public:
    explicit LateService(Engine&) {}
    std::vector<std::string>* out = nullptr;
    void fixed_step(float) override { out->push_back("physics"); }
    void late_step() override { out->push_back("late"); }
};

TEST_F(EngineTest, FrameOrderIsFixed) {
    std::vector<std::string> order;
    auto& svc = engine.service<LateService>();
    svc.out = &order;
    auto& probe = engine.create_object("probe").add_component<OrderProbe>();
    probe.out = &order;
    engine.frame(0.02f);  // exactly one physics step
    engine.frame(0.02f);
    // Within a frame the fixed step comes first, components before services, then update, then
    // waiting routines, then the late step. Start appears once, ahead of the first fixed step.
    const std::vector<std::string> expected = {"start",   "fixed",   "physics", "update", "late",
                                               "fixed",   "physics", "update",  "routine", "late"};
    EXPECT_EQ(order, expected);
}

// A service's hooks reach it whether it declares them itself or takes them from a base of its own, in
// creation order among the services; one without the hook is left out of that round.
class InputLogger : public EngineService {
public:
    explicit InputLogger(Engine&) {}
    std::vector<std::string>* out = nullptr;
    std::string label = "base";
    void input_step() override { out->push_back(label + " input"); }
};
class InheritedInputLogger : public InputLogger {
public:
    explicit InheritedInputLogger(Engine& e) : InputLogger(e) { label = "inherited"; }
};

TEST_F(EngineTest, ServiceHooksReachOwnAndInheritedOverridesInCreationOrder) {
    std::vector<std::string> order;
    engine.service<InheritedInputLogger>().out = &order;
    engine.service<LateService>().out = &order;
    // Asking for the base type creates a second service; the derived one made earlier does not
    // stand in for it. LateService, created between the two, has no input hook and so leaves no
    // gap in the input round.
    engine.service<InputLogger>().out = &order;
    engine.frame(0.02f);
    const std::vector<std::string> expected = {"inherited input", "base input", "physics", "late"};
    EXPECT_EQ(order, expected);
}

// Updates in execution order, then creation order, however the components were created.
class Tick : public Component {
    FR_COMPONENT(Tick)
public:
    std::string label;
    void update() override { journal().push_back(label); }
};
FR_DEFINE_COMPONENT(Tick) { type.name("Tick"); }
class EarlyTick : public Tick {
    FR_COMPONENT(EarlyTick)
};
FR_DEFINE_COMPONENT(EarlyTick) { type.name("EarlyTick").order(-5); }

TEST_F(EngineTest, UpdatesRunInExecutionOrderThenCreationOrder) {
    auto make = [&](bool early, std::string label) {
        auto& o = engine.create_object(label);
        // Both branches convert to Tick&, so the label can be set the same way whichever type was
        // added.
        Tick& t = early ? o.add_component<EarlyTick>() : o.add_component<Tick>();
        t.label = std::move(label);
    };
    make(false, "a");
    make(true, "B");
    make(false, "c");
    run(1);
    // EarlyTick has order -5, so D goes behind B, which shares that order and is older, but ahead
    // of a and c.
    make(true, "D");  // added later: still before the plain ones
    journal().clear();
    run(1);
    EXPECT_EQ(journal(), (std::vector<std::string>{"B", "D", "a", "c"}));
}

// Switches others on and off from its own update, once.
class SwitchTick : public Tick {
    FR_COMPONENT(SwitchTick)
public:
    std::vector<std::function<void()>> switches;
    void update() override {
        Tick::update();
        // Runs after the component has recorded its own turn. A switch must not add to this
        // vector, since growing it would invalidate the loop; clearing afterwards keeps later
        // frames free of the changes.
        for (auto& s : switches) s();
        switches.clear();
    }
};
FR_DEFINE_COMPONENT(SwitchTick) { type.name("SwitchTick"); }

TEST_F(EngineTest, ComponentsSwitchedDuringAnUpdateWalkKeepTheirTurn) {
    // Switched on after the switcher's turn: called in the same frame; before it: from the next frame;
    // switched off ahead of its turn: not called. Whether by the object or by the component.
    std::vector<Tick*> ticks;
    auto make = [&](std::string label, bool switcher = false) -> GameObject& {
        auto& o = engine.create_object(label);
        Tick& t = switcher ? o.add_component<SwitchTick>() : o.add_component<Tick>();
        t.label = std::move(label);
        ticks.push_back(&t);
        return o;
    };
    GameObject& a = make("a");
    GameObject& s = make("s", true);
    make("b");
    GameObject& c = make("c");
    GameObject& d = make("d");
    GameObject& e = make("e");
    run(1);  // all started
    // These three enter the next walk switched off: a and e through their objects, c through its
    // component. Since a stands before the switcher and c and e after it, both sides of the walk
    // are covered.
    a.set_active(false);
    ticks[3]->set_enabled(false);  // c
    e.set_active(false);
    run(1);
    auto& switches = s.get_component<SwitchTick>()->switches;
    switches.push_back([&] { a.set_active(true); });
    switches.push_back([&] { ticks[3]->set_enabled(true); });
    switches.push_back([&] { ticks[2]->set_enabled(false); });  // b
    switches.push_back([&] { d.set_active(false); });
    switches.push_back([&] {
        e.set_active(true);
        e.set_active(false);
        e.set_active(true);  // on, off and on again: called once
    });
    journal().clear();
    run(1);
    // a came on after its place had been passed, and b and d went off before theirs was reached.
    // One frame later a takes its turn at the front, while b and d stay off.
    EXPECT_EQ(journal(), (std::vector<std::string>{"s", "c", "e"}));
    journal().clear();
    run(1);
    EXPECT_EQ(journal(), (std::vector<std::string>{"a", "s", "c", "e"}));
    c.set_active(false);
    c.set_active(true);  // back at its place in the order
    journal().clear();
    run(1);
    EXPECT_EQ(journal(), (std::vector<std::string>{"a", "s", "c", "e"}));
}

// No per-frame work of its own; a class derived from it without a type of its own has some.
class Silent : public Component {
    FR_COMPONENT(Silent)
};
FR_DEFINE_COMPONENT(Silent) { type.name("Silent"); }
class NotSilent : public Silent {
public:
    void update() override { journal().push_back("update"); }
    void fixed_update() override { journal().push_back("fixed"); }
};

TEST_F(EngineTest, HooksOfAClassDerivedFromAComponentTypeRunThoughTheTypeHasNone) {
    auto& o = engine.create_object("o");
    // The plain one is added first, so anything concluded about the type's hooks from its first
    // instance alone would miss those of the second.
    o.add_component<Silent>();
    o.add_component<NotSilent>();
    // One fixed step's worth of time gives exactly one fixed call, which comes before the update.
    run(1, Engine::kFixedStep);
    EXPECT_EQ(journal(), (std::vector<std::string>{"fixed", "update"}));
}

// Loads another scene at once from its own update: it and everything after it in the walk are gone.
class Reloader : public Tick {
    FR_COMPONENT(Reloader)
public:
    void update() override {
        // Has to come before the load, which destroys this component, label included, while its
        // update is still running.
        Tick::update();
        engine().load_scene_now(1);  // nothing of this component may be touched after it
    }
};
FR_DEFINE_COMPONENT(Reloader) { type.name("Reloader"); }

TEST_F(EngineTest, ASceneLoadedAtOnceDuringTheWalkEndsTheOldScenesTurns) {
    // Both scene callbacks hold this by reference, so the scenes may only be loaded while the test
    // body is running.
    auto make = [&](const char* label, bool reloads = false) {
        auto& o = engine.create_object(label);
        Tick& t = reloads ? o.add_component<Reloader>() : o.add_component<Tick>();
        t.label = label;
    };
    engine.add_scene([&](Engine&) {
        make("a");
        make("r", true);
        make("b");
    });
    engine.add_scene([&](Engine&) { make("x"); });
    engine.load_scene_now(0);
    journal().clear();
    run(1);  // b is destroyed before its turn; x joins unstarted
    EXPECT_EQ(journal(), (std::vector<std::string>{"a", "r"}));
    journal().clear();
    run(1);
    EXPECT_EQ(journal(), (std::vector<std::string>{"x"}));
}

// A hook that creates services while the engine walks its service list.
template <int N>
class Spawner : public EngineService {
public:
    explicit Spawner(Engine& e) : engine(e) {}
    Engine& engine;
    int steps = 0;
    void late_step() override {
        ++steps;
        // Each stage creates the next until stage 8, where the constexpr condition ends the chain;
        // with a plain if the templates would instantiate without end.
        if constexpr (N < 8) engine.service<Spawner<N + 1>>();
    }
};

TEST_F(EngineTest, ServicesCreatedInsideAHookAreSafe) {
    engine.service<Spawner<0>>();
    // Even if a new service waits until the next frame for its first call, stage 8 is created in
    // the eighth frame and steps in the ninth, so ten frames are enough.
    for (int i = 0; i < 10; ++i) engine.frame(0.016f);
    EXPECT_EQ(engine.service<Spawner<0>>().steps, 10);
    // The request would create the service if the chain had not reached it, but with steps at 0,
    // so the count is what proves that it ran.
    EXPECT_GT(engine.service<Spawner<8>>().steps, 0);
}

TEST_F(EngineTest, PhysicsStepsFollowScaledTimeAndLongFramesAreCapped) {
    auto& rec = engine.create_object("r").add_component<Recorder>();
    // A frame of no length gets the component started without adding time, so the cases begin with
    // no step owed.
    run(1, 0.0f);
    rec.fixed_updates = 0;
    struct Case {
        float dt;
        float scale;
        int steps;
    };
    // At 0.02 s a step, 0.1 s gives 5 steps, and at half speed 0.05 s gives 2 with half a step
    // left over. The 5 s frame is capped first, so about 16 steps run instead of 250. The
    // tolerance of one allows for time carried from case to case.
    for (const Case& c : {Case{0.1f, 1.0f, 5}, Case{0.1f, 0.5f, 2}, Case{5.0f, 1.0f, 16}, Case{0.1f, 0.0f, 0}}) {
        engine.set_time_scale(c.scale);
        rec.fixed_updates = 0;
        const double before = engine.time(), before_unscaled = engine.unscaled_time();
        engine.frame(c.dt);
        EXPECT_NEAR(rec.fixed_updates, c.steps, 1) << "dt " << c.dt << " scale " << c.scale;
        // The cap applies to the real frame time before scaling, so the unscaled clock is held
        // back by it too.
        const float capped = std::min(c.dt, Engine::kMaxFrameDelta);
        EXPECT_NEAR(engine.unscaled_time() - before_unscaled, capped, 1e-6);
        EXPECT_NEAR(engine.time() - before, capped * c.scale, 1e-6);
    }
}

TEST_F(EngineTest, AShorterPhysicsStepKeepsTheStepsPerRealSecondInSlowMotion) {
    auto& rec = engine.create_object("r").add_component<Recorder>();
    run(1, 0.0f);
    struct Case {
        float asked;
        float step;
    };
    // A step below the default is taken as asked. Longer, zero and NaN requests fall back to the
    // default, and a tiny positive one is raised to an eighth of it, 0.0025 s, which bounds how
    // many steps a frame can need.
    for (const Case& c : {Case{0.007f, 0.007f}, Case{1.0f, Engine::kFixedStep}, Case{0.0f, Engine::kFixedStep},
                          Case{std::nanf(""), Engine::kFixedStep}, Case{1e-6f, Engine::kFixedStep / 8}}) {
        engine.set_fixed_step(c.asked);
        EXPECT_FLOAT_EQ(engine.fixed_delta_time(), c.step) << "asked " << c.asked;
    }
    // A third of the speed with a third of the step: as many steps a second of frames as at full speed.
    engine.set_time_scale(1.0f / 3.0f);
    // One second of frames advances game time by a third of a second; at a step of 0.02 / 3 s that
    // is again 50 steps. This also replaces the tiny step left by the last case above.
    engine.set_fixed_step(Engine::kFixedStep / 3.0f);
    rec.fixed_updates = 0;
    for (int i = 0; i < 60; ++i) engine.frame(1.0f / 60.0f);
    EXPECT_NEAR(rec.fixed_updates, 50, 1);
}

}  // namespace
}  // namespace fr::test
