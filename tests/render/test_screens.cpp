// The game drawn offscreen at 720 x 1280: the screens a player meets, each checked by pixel probes at the
// places where the interface lays its parts out (not by comparing whole pictures).
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

#include "engine/media/camera.hpp"
#include "engine/media/renderer.hpp"
#include "engine/path/path_component.hpp"
#include "engine/ui/image.hpp"
#include "engine/ui/rect_transform.hpp"
#include "game/ui/ui_manager.hpp"
#include "render/sprites.hpp"
#include "support/render_run.hpp"
#include "game/flow/game_controller.hpp"

namespace fr::test {
namespace {

// Weighs the channels by 0.3, 0.59 and 0.11, which add up to 1, so a colour in the pictures' 0 to
// 255 range gives a brightness in the same range. The tests below share one course: start an
// offscreen game from a fixed seed, advance it until a named object is active, let animations
// settle for some frames, then compare probed colours with wide limits. Places come either from an
// interface part's own rectangle or from a world point projected to window pixels.
float luminance(glm::vec3 c) {
    return 0.3f * c.r + 0.59f * c.g + 0.11f * c.b;
}

// A missing object or a missing Image gives -1, which no real fill can be, so the callers' lower
// limit of 0.1 fails instead of probing a meaningless place.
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
            // All three channels must be high, so saturated yellow or light blue does not count as
            // caption white.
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
    // The band holds 520 x 50 = 26000 pixels; 400 bright ones are enough to show lettering without
    // depending on the exact glyph shapes.
    EXPECT_GT(bright_pixels(p, {100, 875}, {620, 925}), 400) << "the TAP TO START caption";
    const glm::vec3 corner = p.mean(700, 1060, 4);
    // These are the same limits that identify the gold coin icon above, negated: a corner that
    // passes them would be showing a coin.
    EXPECT_FALSE(corner.r > 200 && corner.g > 140 && corner.b < 120)
        << "no pickup right in front of the lens fills the corner";
}

// Declared early because expect_world_tones needs it before its definition further down. Both
// stand in the unnamed namespace of one translation unit, so they are the same function.
glm::ivec2 on_screen(OffscreenGame& g, glm::vec3 world);

// Pixels in a box around a point with a channel clipped at full scale.
int clipped_pixels(const Picture& p, glm::ivec2 at, int half) {
    int n = 0;
    // Both ends are included, so a half of 3 covers 7 x 7 = 49 pixels. The caller keeps the point
    // far enough from the picture's edges for the box to fit.
    for (int y = at.y - half; y <= at.y + half; ++y) {
        for (int x = at.x - half; x <= at.x + half; ++x) {
            const glm::ivec3 c = p.at(x, y);
            if (c.r >= 254 || c.g >= 254 || c.b >= 254) ++n;
        }
    }
    return n;
}

// The deck ahead of the runner keeps its tone (tone mapping: nothing clips to white), and the sea beside
// the track stays deep blue rather than fading to the sky's colour.
void expect_world_tones(OffscreenGame& g) {
    Engine& engine = g.engine();
    GameObject* runner = engine.find_object("Runner");
    GameObject* level_path = engine.find_object("LevelPath");
    // A fatal assertion leaves only this helper, not the test that called it, so the caller must
    // not rely on what is checked here.
    ASSERT_TRUE(runner && level_path);
    auto* path = level_path->get_component<PathComponent>();
    ASSERT_TRUE(path && path->has_path());
    // The runner's position becomes a distance along the path, so the probes follow the track's
    // bends rather than a straight line.
    const float here = path->closest_distance(runner->transform().position());
    const Picture& p = g.picture();
    int deck_probes = 0;
    for (float ahead : {3.0f, 5.0f, 8.0f}) {
        for (float lateral : {-0.6f, 0.6f}) {
            const glm::vec3 c = path->point_at_distance(here + ahead);
            // The direction of travel is taken from two path points one metre apart.
            const glm::vec3 t = glm::normalize(path->point_at_distance(here + ahead + 1.0f) - c);
            // Crossing straight up with the direction gives a level sideways vector: travelling
            // along +z, it is +x. On a slope it comes out slightly shorter than 1.
            const glm::vec3 right = glm::cross(glm::vec3(0, 1, 0), t);
            const glm::ivec2 at = on_screen(g, c + right * lateral);
            // Drops points off the screen or too near its edges, including the (-1, -1) that
            // on_screen returns for a point behind the camera.
            if (at.x < 20 || at.x > 700 || at.y < 200 || at.y > 1080) continue;
            ++deck_probes;
            EXPECT_EQ(clipped_pixels(p, at, 3), 0) << "the deck clips to white at " << at.x << "," << at.y;
        }
    }
    // Of six candidates at least three must survive the skip above; otherwise the test could pass
    // without having looked at the deck.
    EXPECT_GT(deck_probes, 2) << "the deck ahead is on screen";
    // The sea 8 m beside the track, 20 to 40 m ahead, on the side away from the runner (the camera follows
    // the runner's side, so the deck hides the sea there), clear of the gauge: closer than any floe.
    const glm::vec3 sky = p.mean(360, 170, 2);
    const int runner_x = on_screen(g, runner->transform().position()).x;
    int sea_probes = 0;
    for (float ahead : {20.0f, 30.0f, 40.0f}) {
        const glm::vec3 c = path->point_at_distance(here + ahead);
        const glm::vec3 t = glm::normalize(path->point_at_distance(here + ahead + 1.0f) - c);
        const glm::vec3 across = glm::cross(glm::vec3(0, 1, 0), t) * 8.0f;
        // Cancels the path's own height and puts the probe at y = -8.4. With the path at 2, the
        // offset is -10.4 and the sum is -8.4 again.
        const glm::vec3 sea_level(0, -8.4f - c.y, 0);
        const glm::ivec2 a = on_screen(g, c + across + sea_level), b = on_screen(g, c - across + sea_level);
        // Takes whichever side lands farther from the runner across the screen. If that is a point
        // behind the camera, its x of -1 is discarded by the next check.
        const glm::ivec2 at = std::abs(a.x - runner_x) > std::abs(b.x - runner_x) ? a : b;
        if (at.x < 150 || at.x > 705 || at.y < 150 || at.y > 1080) continue;
        ++sea_probes;
        const glm::vec3 sea = p.mean(at.x, at.y, 2);
        // Two conditions are needed: the first asks for a blue hue, and the next asks that the sea
        // be clearly darker than the sky, which is also blue.
        EXPECT_GT(sea.b, sea.r + 80) << "deep blue sea beside the track at " << at.x << "," << at.y;
        EXPECT_GT(luminance(sky) - luminance(sea), 60)
            << "the sea does not fade to the sky's colour at " << at.x << "," << at.y;
    }
    EXPECT_GT(sea_probes, 0) << "the sea beside the track is on screen";
}

TEST(Screens, RunningLevelFillsTheIceGaugeUpToItsAmount) {
    OffscreenGame g({"--seed", "5", "--autopilot", "--fps", "30"});
    ASSERT_TRUE(g.game().ok()) << g.game().error();
    Engine& engine = g.engine();
    ASSERT_TRUE(g.run_until([&] { return is_active(engine, "BrainScaleGO"); }, 120));
    g.run(20);
    g.keep("running");
    const float fill = fill_of(engine, "BrainScale");
    // The limits leave room both below and above the fill edge for the two probes that follow.
    ASSERT_GT(fill, 0.1f);
    ASSERT_LT(fill, 0.85f);
    // Heights count up from the bottom of the gauge. With a fill of 0.4, this probe sits at 0.2,
    // the middle of the filled part, and the one above at 0.7, the middle of the rest.
    const glm::vec3 inside = g.colour_at("BrainScale", {0.5f, fill * 0.5f});
    EXPECT_LT(inside.r, 170);
    EXPECT_GT(inside.g, 190);
    EXPECT_GT(inside.b, 230) << "the gauge's ice colour below its fill " << fill;
    const glm::vec3 above = g.colour_at("BrainScale", {0.5f, fill + (1.0f - fill) * 0.5f});
    EXPECT_GT(above.r, 215) << "the gauge's frame above its fill";
    expect_world_tones(g);
}

TEST(Screens, FinaleTappingThenTheWonPanelWithItsWheel) {
    OffscreenGame g({"--seed", "5", "--autopilot", "--fps", "30"});
    ASSERT_TRUE(g.game().ok()) << g.game().error();
    Engine& engine = g.engine();
    // Waiting for either outcome ends the wait as soon as the run is lost, and the assertion after
    // it then tells which one came.
    ASSERT_TRUE(g.skip_until(
        [&] { return is_active(engine, "ProgressImage") || is_active(engine, "GameOverLostPanel"); }, 4000));
    ASSERT_TRUE(is_active(engine, "ProgressImage")) << "the autopilot reaches the finale";
    g.run(10);
    g.keep("finale");
    const glm::vec3 top = g.picture().mean(360, 15, 4);
    EXPECT_GT(top.b, top.r + 30) << "sky at the top: no arch beam between the lens and the finale";
    GameController* controller = GameController::Instance.get();
    ASSERT_NE(controller, nullptr);
    // Where the drawn view (the camera with its feel) shows the runner's place.
    const glm::vec4 clip = g.game().view().scene().view_proj() *
                           glm::vec4(controller->player->transform().position() + glm::vec3(0, 1, 0), 1.0f);
    // With w at or below zero the point is not in front of the camera, and the division below
    // would give a mirrored or infinite position.
    ASSERT_GT(clip.w, 0.0f);
    // Maps the -1 to 1 clip range to pixels and turns y over, since window rows count downwards. A
    // point at (0, 0.5) after the division lands on (360, 320).
    const glm::vec2 runner_at((clip.x / clip.w * 0.5f + 0.5f) * 720.0f, (0.5f - clip.y / clip.w * 0.5f) * 1280.0f);
    const glm::vec2* runner = &runner_at;
    EXPECT_GT(runner->x, 140) << "the runner's place is in the frame, clear of the gauge";
    EXPECT_LT(runner->x, 700);
    EXPECT_GT(runner->y, 150);
    EXPECT_LT(runner->y, 1150);
    const float progress = fill_of(engine, "ProgressImage");
    ASSERT_GT(progress, 0.1f);
    ASSERT_LT(progress, 0.9f);
    // This bar fills from left to right, so the fraction is applied to x here, unlike the upright
    // ice gauge.
    const glm::vec3 honey = g.colour_at("ProgressImage", {progress * 0.5f, 0.5f});
    EXPECT_GT(honey.r, 220);
    EXPECT_GT(honey.g, 130);
    EXPECT_LT(honey.b, 80) << "the tap progress's filled part at fill " << progress;
    const glm::vec3 rest = g.colour_at("ProgressImage", {progress + (1.0f - progress) * 0.5f, 0.5f});
    // Only the honey colour is ruled out, so the empty part of the bar may have any other look.
    EXPECT_FALSE(rest.r > 220 && rest.b < 80) << "no honey colour beyond the fill";

    ASSERT_TRUE(g.skip_until(
        [&] { return is_active(engine, "GameOverWonPanel") || is_active(engine, "GameOverLostPanel"); },
        1500));
    ASSERT_TRUE(is_active(engine, "GameOverWonPanel")) << "the autopilot wins the finale";
    g.run(18);  // the panel's parts have grown in, one after another
    g.keep("won");
    const glm::vec3 gold = g.colour_at("CoinIcon", {0.5f, 0.5f});
    EXPECT_GT(gold.r, 200);
    EXPECT_GT(gold.g, 140) << "the money counter is drawn above the panel's dimmer";

    // The needle swings; probe each band on the side away from it, at 0.65 of the wheel's radius.
    UIManager* ui = UIManager::ins.get();
    ASSERT_NE(ui, nullptr);
    float needle = ui->luckWheelController->rotation_z();
    // Folds the angle into -180 to 180 so that its sign tells the side: 350 degrees becomes -10.
    if (needle > 180.0f) needle -= 360.0f;
    // The side opposite to the needle's sign, so the needle cannot cover a probe. A needle exactly
    // at zero gives the positive side.
    const float side = needle > 0 ? -1.0f : 1.0f;
    struct Probe {
        float angle;
        int band;
    };
    // Each entry is an angle from the wheel's upright middle and the band expected there. The two
    // halves use slightly different angles, so the choice depends on side.
    const Probe probes[] = {{3.5f, 5}, {side > 0 ? 12.0f : 11.35f, 3}, {side > 0 ? 22.75f : 22.35f, 2}};
    const glm::vec2 wheel(540.0f, 300.0f);
    // 0.65 of 300 gives 195 pixels from the wheel's hub.
    const float radius = 300.0f * 0.65f;  // inside the band captions
    for (const Probe& probe : probes) {
        const float s = glm::radians(probe.angle * side);
        // Confirms from the sprite code's own layout that the angle still falls in the expected
        // band before its colour is judged, so a moved band fails here first.
        EXPECT_EQ(wheel_band(probe.angle * side), probe.band);
        // The hub is at the bottom middle, (0.5, 0), and positive angles lean left. Dividing by
        // the wheel's width and height turns pixels into fractions: 12 degrees gives about (0.425,
        // 0.636).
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
    // Also stops on a win, so an unexpected result is reported by the next assertion instead of
    // using up the whole limit.
    ASSERT_TRUE(g.skip_until(
        [&] { return is_active(engine, "GameOverLostPanel") || is_active(engine, "GameOverWonPanel"); },
        4000));
    ASSERT_TRUE(is_active(engine, "GameOverLostPanel")) << "a runner that never steers loses";
    g.run(14);  // the panel's parts have grown in, one after another
    g.keep("lost");
    const glm::vec3 retry = g.colour_at("Retry", {0.12f, 0.5f});
    EXPECT_GT(retry.g, retry.r + 60);
    EXPECT_GT(retry.g, retry.b + 30) << "the green Retry button";
    EXPECT_LT(luminance(g.picture().mean(30, 1000, 3)), 95) << "the backdrop covers the scene";
    EXPECT_GT(bright_pixels(g.picture(), {60, 255}, {660, 365}), 800) << "the LEVEL FAILED title";

    // The autopilot retries: the next pass comes in from dark over a fifth of a second.
    ASSERT_TRUE(g.run_until([&] { return is_active(engine, "TapToStart"); }, 300));
    // Measured as soon as the start control is active again, while the picture is still dark. The
    // later sample is from the same spot, so only the change counts and not the sky's exact tone.
    const float first = luminance(g.picture().mean(360, 300, 4));
    // Eight frames at 30 fps are about 0.27 s, just longer than the fade.
    g.run(8);
    const float settled = luminance(g.picture().mean(360, 300, 4));
    EXPECT_LT(first, settled - 40) << "a fade covers the reload";
}

TEST(Screens, PanelsGrowInOnUnscaledTimeWithTheirButtonsInTurn) {
    TempDir dir;
    const auto script = dir.path / "settings.txt";
    // The stream is a temporary, closed at the end of this statement, so the script is complete on
    // disk before the game is given its path. The leading number is the frame on which the click
    // happens.
    std::ofstream(script) << "20 click Settings\n";
    OffscreenGame g({"--seed", "5", "--input", script.string(), "--fps", "30"});
    ASSERT_TRUE(g.game().ok()) << g.game().error();
    Engine& engine = g.engine();
    ASSERT_TRUE(g.run_until([&] { return is_active(engine, "SettingsPanel"); }, 60));
    g.run(2);  // early in the intro, with the game paused
    // With game time stopped, growth seen from here on can only come from unscaled time.
    EXPECT_EQ(engine.time_scale(), 0.0f);
    GameObject* window = engine.find_object("Window");
    ASSERT_NE(window, nullptr);
    const float early = window->transform().local_scale().x;
    EXPECT_LT(early, 1.0f) << "the window is still growing in";
    // The lower limit keeps this sample within the intro's small growth: the window starts near
    // its full size, not from nothing.
    EXPECT_GT(early, 0.8f);
    // Kept for comparison after the intro: the same spot must get darker, whatever the sky's
    // brightness there.
    const float dim_early = luminance(g.picture().mean(360, 140, 3));
    g.run(20);
    EXPECT_FLOAT_EQ(window->transform().local_scale().x, 1.0f) << "and ends at the scene's own size";
    EXPECT_LT(luminance(g.picture().mean(360, 140, 3)), dim_early - 5) << "the dimmer has faded in";
}

TEST(Screens, TheSteeringHintFadesAfterTheFirstDrag) {
    TempDir dir;
    const auto script = dir.path / "drag.txt";
    // Tap to start, then one drag once the runner runs (1.5 s after the tap).
    std::ofstream(script) << "10 click TapToStart\n70 down 360 900\n72 move 400 900\n74 move 440 900\n"
                             "76 up 440 900\n";
    OffscreenGame g({"--seed", "5", "--input", script.string(), "--fps", "30"});
    ASSERT_TRUE(g.game().ok()) << g.game().error();
    // The caption's dark outline (the hint sits above the banner's band), which nothing else in that band
    // of the deck shows.
    const auto outline = [&] {
        int n = 0;
        for (int y = 1025; y < 1065; ++y) {
            // Counts dark pixels in a band of 480 x 40. The limits of 300 before and 40 after lie
            // far apart, so a few stray dark pixels decide nothing.
            for (int x = 120; x < 600; ++x) n += luminance(glm::vec3(g.picture().at(x, y))) < 90 ? 1 : 0;
        }
        return n;
    };
    // Stops ten frames before the script presses at frame 70, so this sample shows the hint
    // untouched.
    g.run(60);
    EXPECT_GT(outline(), 300) << "the hint shows before the drag";
    // Reaches frame 90. The release is at frame 76, which leaves 14 frames, nearly half a second
    // at 30 fps, for the fade to finish.
    g.run(30);  // the drag and the fade
    g.keep("dragged");
    EXPECT_LT(outline(), 40) << "the hint is gone after the drag";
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
    // Probes near the left end, where the switch's back is bare while the knob stands at the
    // right.
    const glm::vec3 back = g.colour_at("SoundSwitch", {0.18f, 0.5f}, 2);
    EXPECT_GT(back.g, back.r + 60);
    EXPECT_GT(back.g, back.b + 40) << "the sound switch is on: green";
    // The on position lies 26 pixels right of the middle of a switch 130 wide, so the probe is at
    // 0.5 + 0.2 = 0.7 of its width.
    const glm::vec3 knob = g.colour_at("SoundSwitch", {0.5f + 26.0f / 130.0f, 0.5f}, 2);
    EXPECT_GT(luminance(knob), 225) << "its knob at the on position";
    const glm::vec3 window = g.colour_at("Window", {0.06f, 0.3f}, 2);
    // These are the window's own colour with a margin of 12 per channel, so a restyled panel needs
    // new numbers here.
    EXPECT_NEAR(window.r, 36, 12);
    EXPECT_NEAR(window.g, 50, 12);
    EXPECT_NEAR(window.b, 74, 12);
    EXPECT_LT(luminance(g.picture().mean(360, 140, 3)), 110) << "the dimmed sky behind the panel";
}

}  // namespace
}  // namespace fr::test

namespace fr::test {
namespace {

// Gives null if the model, its renderer or its material is absent. The pointer carries no
// ownership, so the wait in the frost test looks it up again on each check instead of holding on
// to it.
Material* girl_material(Engine& engine) {
    GameObject* model = engine.find_object("Model");
    auto* renderer = model ? model->get_component<Renderer>() : nullptr;
    return renderer ? renderer->shared_material().get() : nullptr;
}

// A world point on screen, in window pixels; (-1, -1) behind the camera.
glm::ivec2 on_screen(OffscreenGame& g, glm::vec3 world) {
    Engine& engine = g.engine();
    // Projects through the main camera component alone. For the view as drawn, with the camera's
    // feel added, drawn_at further down uses the scene's own matrix.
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
    // The baseline for the frost check. The jacket's red must lead blue by 40 here, or the later
    // reversal would prove nothing.
    const glm::vec3 pink = g.picture().mean(at0.x, at0.y, 3);
    EXPECT_GT(pink.r, pink.b + 40) << "the runner's own red jacket before any ice, at " << at0.x << ","
                                   << at0.y;

    // A full gauge, as a run of ice pickups would leave it: the ice cycle freezes the runner.
    UIManager* ui = UIManager::ins.get();
    ASSERT_NE(ui, nullptr);
    // Fills the gauge directly, so the test does not depend on which pickups the autopilot meets.
    ui->IncreaseBrainScale(3.0f);
    ASSERT_TRUE(g.run_until(
        [&] {
            Material* m = girl_material(engine);
            // Waits on the material's own value, so the colour is sampled once the effect is
            // nearly full rather than after a guessed number of frames.
            return m && m->get_float("Vector1_3CD651F7") >= 0.9f;
        },
        150));
    g.run(20);  // the turbo badge and the snow storm follow the freeze
    g.keep("frozen");
    // Projected anew because the runner and the camera have moved since the first sample.
    const glm::ivec2 at = model_on_screen(g);
    const glm::vec3 ice = g.picture().mean(at.x, at.y, 3);
    EXPECT_GE(ice.b, ice.r) << "frost covers the runner";
    EXPECT_GT(ice.g, pink.g + 40);
}

// Dark label pixels in a box around a point.
int ink_pixels(const Picture& p, glm::ivec2 at, glm::ivec2 half) {
    int n = 0;
    // The half sizes differ per axis to suit a wide, low label: (50, 14) covers 101 x 29 pixels,
    // both ends included.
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
    // Serves both as the wait condition and as the lookup: it writes block, block_at and label_at
    // through its captures, so these belong to the latest call only.
    auto find_block = [&] {
        // Cleared on each call so that a block found in an earlier frame cannot count after it has
        // left the view.
        block = nullptr;
        float nearest = 1e9f;
        const glm::vec3 eye = Camera::main(engine)->transform().position();
        for (GameObject* b : road->children()) {
            // The label is the first child of the block's first child. Blocks without that chain
            // are passed over, which keeps the lookups below from following a null pointer.
            if (!b->active_in_hierarchy() || !b->child(0) || !b->child(0)->child(0)) continue;
            const glm::ivec2 at = on_screen(g, b->transform().position());
            const glm::ivec2 label = on_screen(g, b->child(0)->child(0)->transform().position());
            const float d = glm::length(b->transform().position() - eye);
            const auto clear = [](glm::ivec2 p) {
                // The gauge covers the left edge at middle height only, so points left of 140 are
                // still usable above or below it.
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
    // The extra frame has moved the view, so the block and its pixel positions are worked out
    // again to match the picture probed below.
    ASSERT_TRUE(find_block());
    g.keep("road");

    const Color want = block->get_component<Renderer>()->shared_material()->color();
    // An alpha byte of 1 is 1/255, about 0.004. The check makes sure this block really has the
    // nearly transparent colour the test is about.
    ASSERT_LT(want.a, 0.01f);
    const glm::vec3 got = g.picture().mean(block_at.x, block_at.y + 4, 2);
    const glm::vec3 sky = g.picture().mean(360, 300, 2);
    // If the alpha were applied, the block would almost vanish into what lies behind it, so its
    // colour must be well away from the sky's.
    EXPECT_GT(glm::length(got - sky), 60.0f) << "the block stands out from the sky";
    for (int c = 0; c < 3; ++c) {
        // Indexing from r relies on r, g and b being floats stored one after another in Color.
        const float channel = (&want.r)[c];
        // Only channels that are nearly full or nearly empty are judged. Those between are
        // skipped, since lighting and tone mapping leave no clear limit for them.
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

namespace fr::test {
namespace {

// Window pixel where the drawn view (the camera with its feel) shows a world point.
glm::vec2 drawn_at(OffscreenGame& g, glm::vec3 world) {
    const glm::vec4 clip = g.game().view().scene().view_proj() * glm::vec4(world, 1.0f);
    // Written as a negated comparison so that a NaN w is turned away along with points behind the
    // camera.
    if (!(clip.w > 0.0f)) return {-1, -1};
    return {(clip.x / clip.w * 0.5f + 0.5f) * 720.0f, (0.5f - clip.y / clip.w * 0.5f) * 1280.0f};
}

TEST(Screens, ATakenPickupBurstsWhereItWas) {
    OffscreenGame g({"--seed", "5", "--autopilot", "--fps", "30"});
    ASSERT_TRUE(g.game().ok()) << g.game().error();
    Engine& engine = g.engine();
    GameObject* burst = nullptr;
    ASSERT_TRUE(g.skip_until(
        [&] {
            // Either kind of pickup will do, so the test does not depend on which one this seed
            // brings first. The name found decides which colours are counted later.
            burst = engine.find_object("IceShards");
            if (!burst) burst = engine.find_object("FireEmbers");
            return burst != nullptr;
        },
        2000))
        << "the autopilot takes a pickup";
    const bool ice = burst->name() == "IceShards";
    // Copied before more frames run, so nothing below needs the burst object itself, which may be
    // short-lived.
    const glm::vec3 at = burst->transform().position();
    g.run(4);
    g.keep("burst");
    // Projected after the four frames, so the fixed world position is matched to the camera of the
    // picture being probed.
    const glm::vec2 p = drawn_at(g, at);
    ASSERT_GT(p.x, 0.0f);
    int pieces = 0;
    // The box reaches farther up than down, 70 pixels against 40, and 70 to each side.
    for (int y = static_cast<int>(p.y) - 70; y <= static_cast<int>(p.y) + 40; ++y) {
        for (int x = static_cast<int>(p.x) - 70; x <= static_cast<int>(p.x) + 70; ++x) {
            const glm::ivec3 c = g.picture().at(x, y);
            // Each matching pixel adds 1. Ice asks for high blue and green with less red, embers
            // for high red with little green and blue.
            pieces += ice ? (c.b > 200 && c.g > 170 && c.r < 200) : (c.r > 200 && c.g < 140 && c.b < 80);
        }
    }
    EXPECT_GT(pieces, 30) << (ice ? "ice shards" : "embers") << " around " << p.x << "," << p.y;
}

}  // namespace
}  // namespace fr::test
