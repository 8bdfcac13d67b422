// The game drawn offscreen at 720 x 1280: the screens a player meets, each checked by pixel probes at the
// places where the interface lays its parts out (not by comparing whole pictures).
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

#include "engine/media/camera.hpp"
#include "engine/media/renderer.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/rect_transform.hpp"
#include "game/ui/ui_manager.hpp"
#include "render/sprites.hpp"
#include "support/render_run.hpp"

namespace fr::test {
namespace {

float luminance(glm::vec3 c) {
    return 0.3f * c.r + 0.59f * c.g + 0.11f * c.b;
}

float fill_of(Engine& engine, const std::string& name) {
    GameObject* o = engine.find_object(name);
    Image* image = o ? o->get_component<Image>() : nullptr;
    return image ? image->fill_amount() : -1.0f;
}

// Bright caption pixels in a screen band (a label is drawn there).
int bright_pixels(const Picture& p, glm::ivec2 min, glm::ivec2 max) {
    int n = 0;
    for (int y = min.y; y < max.y; ++y) {
        for (int x = min.x; x < max.x; ++x) {
            const glm::ivec3 c = p.at(x, y);
            if (c.r > 235 && c.g > 235 && c.b > 235) ++n;
        }
    }
    return n;
}

TEST(Screens, StartScreenShowsTheWorldAndTheStartControls) {
    OffscreenGame g({"--seed", "5"});
    ASSERT_TRUE(g.game().ok()) << g.game().error();
    g.run(20);
    const Picture& p = g.picture();
    ASSERT_EQ(p.width, 720);
    ASSERT_EQ(p.height, 1280);

    g.keep("start");
    const glm::vec3 sky = p.mean(360, 300, 4);
    EXPECT_GT(sky.b, sky.r + 30) << "sky above the track";
    const glm::vec3 coin = g.colour_at("CoinIcon", {0.5f, 0.5f});
    EXPECT_GT(coin.r, 200);
    EXPECT_GT(coin.g, 140);
    EXPECT_LT(coin.b, 120) << "gold coin on the money panel";
    const glm::vec3 gear = g.colour_at("Settings", {0.77f, 0.5f}, 1);
    EXPECT_GT(luminance(gear), 225) << "the settings gear's body";
    EXPECT_GT(bright_pixels(p, {100, 875}, {620, 925}), 400) << "the TAP TO START caption";
}

TEST(Screens, RunningLevelFillsTheIceGaugeUpToItsAmount) {
    OffscreenGame g({"--seed", "5", "--autopilot", "--fps", "30"});
    ASSERT_TRUE(g.game().ok()) << g.game().error();
    Engine& engine = g.engine();
    ASSERT_TRUE(g.run_until([&] { return is_active(engine, "BrainScaleGO"); }, 120));
    g.run(20);
    g.keep("running");
    const float fill = fill_of(engine, "BrainScale");
    ASSERT_GT(fill, 0.1f);
    ASSERT_LT(fill, 0.85f);
    const glm::vec3 inside = g.colour_at("BrainScale", {0.5f, fill * 0.5f});
    EXPECT_LT(inside.r, 170);
    EXPECT_GT(inside.g, 190);
    EXPECT_GT(inside.b, 230) << "the gauge's ice colour below its fill " << fill;
    const glm::vec3 above = g.colour_at("BrainScale", {0.5f, fill + (1.0f - fill) * 0.5f});
    EXPECT_GT(above.r, 215) << "the gauge's frame above its fill";
}

TEST(Screens, FinaleTappingThenTheWonPanelWithItsWheel) {
    OffscreenGame g({"--seed", "5", "--autopilot", "--fps", "30"});
    ASSERT_TRUE(g.game().ok()) << g.game().error();
    Engine& engine = g.engine();
    ASSERT_TRUE(g.skip_until(
        [&] { return is_active(engine, "ProgressImage") || is_active(engine, "GameOverLostPanel"); }, 4000));
    ASSERT_TRUE(is_active(engine, "ProgressImage")) << "the autopilot reaches the finale";
    g.run(10);
    g.keep("finale");
    const float progress = fill_of(engine, "ProgressImage");
    ASSERT_GT(progress, 0.1f);
    ASSERT_LT(progress, 0.9f);
    const glm::vec3 honey = g.colour_at("ProgressImage", {progress * 0.5f, 0.5f});
    EXPECT_GT(honey.r, 220);
    EXPECT_GT(honey.g, 130);
    EXPECT_LT(honey.b, 80) << "the tap progress's filled part at fill " << progress;
    const glm::vec3 rest = g.colour_at("ProgressImage", {progress + (1.0f - progress) * 0.5f, 0.5f});
    EXPECT_FALSE(rest.r > 220 && rest.b < 80) << "no honey colour beyond the fill";

    ASSERT_TRUE(g.skip_until(
        [&] { return is_active(engine, "GameOverWonPanel") || is_active(engine, "GameOverLostPanel"); },
        1500));
    ASSERT_TRUE(is_active(engine, "GameOverWonPanel")) << "the autopilot wins the finale";
    g.run(8);
    g.keep("won");

    // The needle swings; probe each band on the side away from it, at 0.65 of the wheel's radius.
    UIManager* ui = UIManager::ins.get();
    ASSERT_NE(ui, nullptr);
    float needle = ui->luckWheelController->rotation_z();
    if (needle > 180.0f) needle -= 360.0f;
    const float side = needle > 0 ? -1.0f : 1.0f;
    struct Probe {
        float angle;
        int band;
    };
    const Probe probes[] = {{3.5f, 5}, {side > 0 ? 12.0f : 11.35f, 3}, {side > 0 ? 22.75f : 22.35f, 2}};
    const glm::vec2 wheel(540.0f, 300.0f);
    const float radius = 300.0f * 0.65f;  // inside the band captions
    for (const Probe& probe : probes) {
        const float s = glm::radians(probe.angle * side);
        EXPECT_EQ(wheel_band(probe.angle * side), probe.band);
        const glm::vec3 c = g.colour_at(
            "LuckWheel", {0.5f - std::sin(s) * radius / wheel.x, std::cos(s) * radius / wheel.y}, 2);
        if (probe.band == 5) {
            EXPECT_GT(c.r, 200);
            EXPECT_LT(c.g, 150);
            EXPECT_LT(c.b, 110) << "x5 band";
        } else if (probe.band == 3) {
            EXPECT_GT(c.g, c.r + 60);
            EXPECT_GT(c.g, c.b + 60) << "x3 band";
        } else {
            EXPECT_GT(c.b, c.r + 100) << "x2 band";
        }
    }
    const glm::vec3 covered = g.picture().mean(30, 1000, 3);
    EXPECT_LT(luminance(covered), 95) << "the panel's backdrop covers the scene";
}

TEST(Screens, LostPanelCoversTheSceneAndOffersRetry) {
    OffscreenGame g({"--seed", "5", "--autopilot", "--no-steering", "--fps", "30"});
    ASSERT_TRUE(g.game().ok()) << g.game().error();
    Engine& engine = g.engine();
    ASSERT_TRUE(g.skip_until(
        [&] { return is_active(engine, "GameOverLostPanel") || is_active(engine, "GameOverWonPanel"); },
        4000));
    ASSERT_TRUE(is_active(engine, "GameOverLostPanel")) << "a runner that never steers loses";
    g.run(4);
    g.keep("lost");
    const glm::vec3 retry = g.colour_at("Retry", {0.12f, 0.5f});
    EXPECT_GT(retry.g, retry.r + 60);
    EXPECT_GT(retry.g, retry.b + 30) << "the green Retry button";
    EXPECT_LT(luminance(g.picture().mean(30, 1000, 3)), 95) << "the backdrop covers the scene";
    EXPECT_GT(bright_pixels(g.picture(), {60, 255}, {660, 365}), 800) << "the LEVEL FAILED title";
}

TEST(Screens, SettingsPanelPausesAndShowsItsSwitches) {
    TempDir dir;
    const auto script = dir.path / "settings.txt";
    std::ofstream(script) << "20 click Settings\n";
    OffscreenGame g({"--seed", "5", "--input", script.string()});
    ASSERT_TRUE(g.game().ok()) << g.game().error();
    Engine& engine = g.engine();
    ASSERT_TRUE(g.run_until([&] { return is_active(engine, "SettingsPanel"); }, 60));
    g.run(45);  // the knobs glide on unscaled time
    g.keep("settings");
    EXPECT_EQ(engine.time_scale(), 0.0f);
    const glm::vec3 back = g.colour_at("SoundSwitch", {0.18f, 0.5f}, 2);
    EXPECT_GT(back.g, back.r + 60);
    EXPECT_GT(back.g, back.b + 40) << "the sound switch is on: green";
    const glm::vec3 knob = g.colour_at("SoundSwitch", {0.5f + 26.0f / 130.0f, 0.5f}, 2);
    EXPECT_GT(luminance(knob), 225) << "its knob at the on position";
    const glm::vec3 window = g.colour_at("Window", {0.06f, 0.3f}, 2);
    EXPECT_NEAR(window.r, 36, 12);
    EXPECT_NEAR(window.g, 50, 12);
    EXPECT_NEAR(window.b, 74, 12);
    EXPECT_LT(luminance(g.picture().mean(360, 140, 3)), 110) << "the dimmed sky behind the panel";
}

}  // namespace
}  // namespace fr::test

namespace fr::test {
namespace {

Material* girl_material(Engine& engine) {
    GameObject* model = engine.find_object("Model");
    auto* renderer = model ? model->get_component<Renderer>() : nullptr;
    return renderer ? renderer->shared_material().get() : nullptr;
}

// A world point on screen, in window pixels; (-1, -1) behind the camera.
glm::ivec2 on_screen(OffscreenGame& g, glm::vec3 world) {
    Engine& engine = g.engine();
    Camera* camera = Camera::main(engine);
    if (!camera) return {-1, -1};
    const auto at = camera->world_to_screen_point(world, engine.screen_size());
    if (!at) return {-1, -1};
    return glm::ivec2(glm::round(g.game().to_window(*at)));
}

// The runner's chest on screen, in window pixels.
glm::ivec2 model_on_screen(OffscreenGame& g) {
    GameObject* chest = g.engine().find_object("Jacket");
    return chest ? on_screen(g, chest->transform().position()) : glm::ivec2(-1, -1);
}

TEST(Screens, IceFrostsTheRunnerWhenTheGaugeIsFull) {
    OffscreenGame g({"--seed", "5", "--autopilot", "--fps", "30"});
    ASSERT_TRUE(g.game().ok()) << g.game().error();
    Engine& engine = g.engine();
    ASSERT_TRUE(g.run_until([&] { return is_active(engine, "BrainScaleGO"); }, 120));
    g.run(45);  // running, out of the intro camera's blend
    ASSERT_NE(girl_material(engine), nullptr);
    const glm::ivec2 at0 = model_on_screen(g);
    const glm::vec3 pink = g.picture().mean(at0.x, at0.y, 3);
    EXPECT_GT(pink.r, pink.b + 40) << "the runner's own red jacket before any ice, at " << at0.x << ","
                                   << at0.y;

    // A full gauge, as a run of ice pickups would leave it: the ice cycle freezes the runner.
    UIManager* ui = UIManager::ins.get();
    ASSERT_NE(ui, nullptr);
    ui->IncreaseBrainScale(3.0f);
    ASSERT_TRUE(g.run_until(
        [&] {
            Material* m = girl_material(engine);
            return m && m->get_float("Vector1_3CD651F7") >= 0.9f;
        },
        150));
    g.run(20);  // the turbo badge and the snow storm follow the freeze
    g.keep("frozen");
    const glm::ivec2 at = model_on_screen(g);
    const glm::vec3 ice = g.picture().mean(at.x, at.y, 3);
    EXPECT_GE(ice.b, ice.r) << "frost covers the runner";
    EXPECT_GT(ice.g, pink.g + 40);
}

// Dark label pixels in a box around a point.
int ink_pixels(const Picture& p, glm::ivec2 at, glm::ivec2 half) {
    int n = 0;
    for (int y = at.y - half.y; y <= at.y + half.y; ++y) {
        for (int x = at.x - half.x; x <= at.x + half.x; ++x) {
            if (luminance(glm::vec3(p.at(x, y))) < 70) ++n;
        }
    }
    return n;
}

TEST(Screens, ColouredRoadShowsItsBlocksAndLabelsBesideTheTrack) {
    // The blocks' colours carry an alpha byte of 1; their material is opaque, so they show in full.
    OffscreenGame g({"--seed", "5", "--autopilot", "--fps", "30"});
    ASSERT_TRUE(g.game().ok()) << g.game().error();
    Engine& engine = g.engine();
    ASSERT_TRUE(g.skip_until([&] { return is_active(engine, "BrainScaleGO"); }, 120));
    GameObject* road = engine.find_object("ColoredRoad");
    ASSERT_NE(road, nullptr);
    // The nearest block whose middle and label are on screen clear of the interface's gauge.
    GameObject* block = nullptr;
    glm::ivec2 block_at{-1}, label_at{-1};
    auto find_block = [&] {
        block = nullptr;
        float nearest = 1e9f;
        const glm::vec3 eye = Camera::main(engine)->transform().position();
        for (GameObject* b : road->children()) {
            if (!b->active_in_hierarchy() || !b->child(0) || !b->child(0)->child(0)) continue;
            const glm::ivec2 at = on_screen(g, b->transform().position());
            const glm::ivec2 label = on_screen(g, b->child(0)->child(0)->transform().position());
            const float d = glm::length(b->transform().position() - eye);
            const auto clear = [](glm::ivec2 p) {
                const bool on_gauge = p.x < 140 && p.y > 320 && p.y < 880;
                return p.x > 60 && p.x < 660 && p.y > 160 && p.y < 1100 && !on_gauge;
            };
            if (clear(at) && clear(label) && d < 60.0f && d < nearest) {
                nearest = d;
                block = b;
                block_at = at;
                label_at = label;
            }
        }
        return block != nullptr;
    };
    g.run(30);  // out of the intro camera's blend
    ASSERT_TRUE(g.run_until(find_block, 300)) << "a block comes into view";
    g.run(1);
    ASSERT_TRUE(find_block());
    g.keep("road");

    const Color want = block->get_component<Renderer>()->shared_material()->color();
    ASSERT_LT(want.a, 0.01f);
    const glm::vec3 got = g.picture().mean(block_at.x, block_at.y + 4, 2);
    const glm::vec3 sky = g.picture().mean(360, 300, 2);
    EXPECT_GT(glm::length(got - sky), 60.0f) << "the block stands out from the sky";
    for (int c = 0; c < 3; ++c) {
        const float channel = (&want.r)[c];
        if (channel > 0.9f) {
            EXPECT_GT(got[c], 150) << "channel " << c << " of the block at " << block_at.x;
        } else if (channel < 0.1f) {
            EXPECT_LT(got[c], 110) << "channel " << c << " of the block at " << block_at.x;
        }
    }
    EXPECT_GT(ink_pixels(g.picture(), label_at, {50, 14}), 40)
        << "the label's dark ink at " << label_at.x << "," << label_at.y;
}

}  // namespace
}  // namespace fr::test
