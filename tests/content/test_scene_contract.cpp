/*
 * Loads a small JSON scene into an engine and compares the list of messages from
 * check_scene_contract with the expected one. One test holds the scene to rules it breaks in nine
 * ways, the other to rules it keeps. The test component types are registered before each load,
 * because the scene names them.
 */
#include "support/scene_contract.hpp"

#include <gtest/gtest.h>

#include "content/scene_loader.hpp"
#include "test_types.hpp"

namespace fr {
namespace {

const char* kScene = R"({
    "templates": [
        {"name": "Track1", "children": [
            {"name": "End"}, {"name": "button1Pos"},
            {"name": "bridge1", "components": [{"type": "SpecialMarker"}]},
            {"name": "P0", "tag": "Path"}, {"name": "P1", "tag": "Path"}]},
        {"name": "Track2", "components": [{"type": "Probe"}], "children": [
            {"name": "button1Pos", "children": [{"name": "Deep", "tag": "Pth"}]},
            {"name": "bridge1", "components": [{"type": "Marker"}]},
            {"name": "buttonG1Pos"},
            {"name": "P0", "tag": "Path"}]}
    ],
    "objects": [{"name": "World", "tag": "Player", "children": [{"name": "Sign", "tag": "Signpost"}]}]
})";

SceneContract contract() {
    SceneContract c;
    TemplateRule track;
    // The last value marks a child that may be absent: Track1 has no buttonG1Pos and draws no
    // message, while Track2 has one without a Marker and does.
    track.children = {{"End", {}, false},
                      {"button1Pos", {}, false},
                      {"bridge1", {"Marker"}, false},
                      {"buttonG1Pos", {"Marker"}, true}};
    track.min_tagged_children = {{"Path", 2}};
    // The same rule is copied under three names. Track3 is not in the scene, so it gives one
    // message and none about its children.
    for (const char* name : {"Track1", "Track2", "Track3"}) {
        track.name = name;
        c.templates.push_back(track);
    }
    // Index 1 is Track2, which holds Probe but not Needy, so just the second name is reported.
    c.templates[1].components = {"Probe", "Needy"};
    c.named_objects = {"World", "Sign", "BonusBar"};
    c.known_tags = {"Path", "Player"};
    return c;
}

TEST(SceneContract, ReportsEveryViolation) {
    Engine engine;
    engine.log().set_echo(false);
    test::register_test_types(engine.types());
    auto loaded = load_objects_from_string(engine, kScene);
    ASSERT_TRUE(loaded) << loaded.message();

    const std::vector<std::string> expected = {
        // A derived component does not count for its base's name.
        "object #Track1/bridge1 lacks component Marker",
        "object #Track2 lacks component Needy",
        "object #Track2 lacks direct child \"End\"",
        "object #Track2/buttonG1Pos lacks component Marker",
        "object #Track2 has 1 direct children tagged \"Path\", needs at least 2",
        "template #Track3 is missing",
        "no object named \"BonusBar\" in the scene",
        "unknown tag \"Signpost\" on object /World/Sign",
        "unknown tag \"Pth\" on object #Track2/button1Pos/Deep",
    };
    // Comparing whole vectors also fixes the order of the messages and rules out extra ones.
    EXPECT_EQ(check_scene_contract(engine, contract()), expected);
}

TEST(SceneContract, KeptContractReportsNothing) {
    Engine engine;
    engine.log().set_echo(false);
    test::register_test_types(engine.types());
    ASSERT_TRUE(load_objects_from_string(engine, kScene));
    SceneContract c;
    // SpecialMarker is asked for by its own name here, so bridge1 passes.
    c.templates.push_back(
        {"Track1", {}, {{"End", {}, false}, {"bridge1", {"SpecialMarker"}, false}}, {{"Path", 2}}});
    c.named_objects = {"Sign"};
    c.known_tags = {"Path", "Player", "Signpost", "Pth"};
    EXPECT_TRUE(check_scene_contract(engine, c).empty());
}

}  // namespace
}  // namespace fr
