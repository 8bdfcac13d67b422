/*
 * Checks how one template block becomes a row of numbered, coloured copies. The fixture builds a
 * Road object with the template as its child; the first frame lays the row, and
 * GenerateColoredScale lays another on request. Copies share the template's parent, so the tests
 * list the children and leave the template out. The upper limit on the count is checked in the
 * scene loader, which refuses larger values, and in the component, which cuts them down.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "content/scene_loader.hpp"
#include "game/level/colored_road.hpp"
#include "engine/core/engine.hpp"
#include "engine/media/mesh_renderer.hpp"
#include "engine/ui/text.hpp"

namespace fr {
namespace {

// Split in two because a hex escape takes in every hex digit after it, and c is one: joined up,
// the last byte and the c would be read as a single escape.
const std::string kSuffix =
    " \xEF\xBF\xBD"
    "c";
const glm::vec3 kTemplatePos{3.0f, 1.0f, 2.0f};

class ColoredRoadTest : public ::testing::Test {
protected:
    ColoredRoadTest() {
        engine.log().set_echo(false);
        GameObject& holder = engine.create_object("Road");
        road = &holder.add_component<ColoredRoad>();
        block = &engine.create_object("Block", &holder);
        block->transform().set_local_position(kTemplatePos);
        block->add_component<MeshRenderer>().set_shared_material(shared);
        GameObject& face = engine.create_object("Face", block);
        engine.create_object("Label", &face).add_component<Text>();
        road->coloredBlock = block;
    }

    std::vector<GameObject*> blocks() const {
        std::vector<GameObject*> out;
        for (GameObject* c : road->game_object().children()) {
            if (c != block) out.push_back(c);
        }
        return out;
    }
    static std::string label(GameObject& b) { return b.child(0)->child(0)->get_component<Text>()->text; }
    static Color color(GameObject& b) { return b.get_component<MeshRenderer>()->shared_material()->color(); }

    Engine engine;
    MaterialRef shared = std::make_shared<Material>("block", Color{0.2f, 0.3f, 0.4f, 1.0f});
    ColoredRoad* road = nullptr;
    GameObject* block = nullptr;
};

TEST_F(ColoredRoadTest, DefaultScaleMatchesTheTable) {
    // Blue falls by 35 over the first six, red climbs by 15 from 90 over the next six, and after
    // the 255, 255, 0 entry green falls by 35 from 245 to 0.
    const int rgb[21][3] = {{0, 255, 255}, {0, 255, 220}, {0, 255, 185}, {0, 255, 150}, {0, 255, 115},
                            {0, 255, 80},  {90, 255, 0},  {105, 255, 0}, {120, 255, 0}, {135, 255, 0},
                            {150, 255, 0}, {165, 255, 0}, {255, 255, 0}, {255, 245, 0}, {255, 210, 0},
                            {255, 175, 0}, {255, 140, 0}, {255, 105, 0}, {255, 70, 0},  {255, 35, 0},
                            {255, 0, 0}};
    engine.frame(0.02f);  // the scale is laid when the scene starts
    std::vector<GameObject*> row = blocks();
    ASSERT_EQ(row.size(), 21u);
    for (int i = 0; i < 21; ++i) {
        SCOPED_TRACE(i);
        GameObject& b = *row[i];
        // Labels run from -100 through 0 at i = 10 to 100, and the last block stands at x = 3 -
        // 200 = -197.
        EXPECT_EQ(label(b), std::to_string(10 * i - 100) + kSuffix);
        EXPECT_EQ(color(b), Color::from_bytes(rgb[i][0], rgb[i][1], rgb[i][2], 1));
        EXPECT_EQ(b.transform().local_position(), kTemplatePos - glm::vec3(10.0f * i, 0, 0));
        EXPECT_TRUE(b.active_self());
    }
    EXPECT_FALSE(block->active_self());
    EXPECT_EQ(shared->color(), (Color{0.2f, 0.3f, 0.4f, 1.0f}));  // each copy coloured its own material
    engine.frame(0.02f);
    EXPECT_EQ(blocks().size(), 21u);  // built once
}

TEST_F(ColoredRoadTest, BlockCountIsTheLastIndexComparedAsAFloat) {
    struct Case {
        float count;
        std::size_t blocks;
    };
    engine.frame(0.02f);  // the default row, cleared below
    // The results fit i < count + 1: 2.5 gives indices 0 to 3, so four blocks, -1 gives none, and
    // 25 gives 0 to 25.
    for (Case c : {Case{2.5f, 4}, {-1.0f, 0}, {25.0f, 26}}) {
        SCOPED_TRACE(c.count);
        for (GameObject* b : blocks()) engine.destroy(*b);
        engine.frame(0.02f);
        // The previous build switched the template off. Turning it on again makes the check below
        // depend on this call, even when no block is laid.
        block->set_active(true);
        road->blocksCount = c.count;
        road->blockOffset = 2.0f;
        road->GenerateColoredScale();
        std::vector<GameObject*> row = blocks();
        ASSERT_EQ(row.size(), c.blocks);
        EXPECT_FALSE(block->active_self());
        // Past the 21 table colours a copy keeps the shared material itself, though its label goes
        // on: 110 for index 21.
        for (std::size_t i = 21; i < row.size(); ++i) {
            EXPECT_EQ(label(*row[i]), std::to_string(10 * static_cast<int>(i) - 100) + kSuffix);
            EXPECT_EQ(color(*row[i]), shared->color());
            EXPECT_EQ(row[i]->get_component<MeshRenderer>()->shared_material(), shared);
        }
        if (row.size() > 3) {
            EXPECT_EQ(label(*row.back()),
                      std::to_string(10 * static_cast<int>(c.blocks - 1) - 100) + kSuffix);
            EXPECT_EQ(row[3]->transform().local_position().x, kTemplatePos.x - 6.0f);
        }
    }
}

TEST(ColoredRoadScene, TheLoaderRefusesBlockCountsBeyondTheBound) {
    struct Case {
        const char* count;
        bool ok;
    };
    for (Case c : {Case{"20", true}, Case{"-1", true}, Case{"1000", true}, Case{"1000.5", false},
                   Case{"2e9", false}}) {
        SCOPED_TRACE(c.count);
        Engine engine;
        engine.log().set_echo(false);
        engine.types().add<ColoredRoad>();
        // No frame is run, so this tests the loader alone. 1000.5 is refused, so the bound applies
        // to the value before any rounding down.
        const auto result = load_objects_from_string(
            engine, std::string(R"({"objects": [{"name": "Road", "components": [{"type": "ColoredRoad",
                "coloredBlock": "/Road", "blocksCount": )") + c.count + "}]}]}");
        EXPECT_EQ(result.ok(), c.ok) << result.message();
        if (!c.ok) {
            EXPECT_NE(result.message().find("/Road: ColoredRoad.blocksCount: expected a count of at most 1000"),
                      std::string::npos)
                << result.message();
        }
    }
}

TEST_F(ColoredRoadTest, ACountSetInCodeBeyondTheBoundLaysTheMostBlocks) {
    // Assigned directly, so the loader's check is bypassed. The component then works with a count
    // of 1000 and, as the last index is included, lays 1001 blocks.
    road->blocksCount = 2e9f;
    engine.frame(0.02f);
    EXPECT_EQ(blocks().size(), static_cast<std::size_t>(ColoredRoad::kMaxBlocksCount + 1));
    EXPECT_EQ(engine.log().count("ColoredRoad on 'Road': blocksCount is above 1000; laying 1001 blocks"), 1);
}

}  // namespace
}  // namespace fr
