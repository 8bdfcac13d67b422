// The runner on screen, drawn offscreen at 720 x 1280: one picture for each thing it does (running,
// hot feet on fire, the win dance, the fall), each checked by pixel probes on the figure's own colours
// around where the figure stands, and the contact shadow under a coin.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>

#include "engine/media/animator.hpp"
#include "engine/media/camera.hpp"
#include "engine/media/contact_shadow.hpp"
#include "support/render_run.hpp"

namespace fr::test {
namespace {

float luminance(glm::vec3 c) {
    return 0.3f * c.r + 0.59f * c.g + 0.11f * c.b;
}

// A world point on screen, in window pixels; none behind the camera.
std::optional<glm::ivec2> on_screen(OffscreenGame& g, glm::vec3 world) {
    Engine& engine = g.engine();
    Camera* camera = Camera::main(engine);
    if (!camera) return std::nullopt;
    const auto at = camera->world_to_screen_point(world, engine.screen_size());
    if (!at) return std::nullopt;
    return glm::ivec2(glm::round(g.game().to_window(*at)));
}

// What the figure wears: the red jacket and hat, the navy trousers, the dark boots and hair.
enum class Ink { None, Red, Navy, Dark };

Ink ink_of(glm::ivec3 c) {
    if (c.r > 150 && c.r > c.g + 90 && c.r > c.b + 90) return Ink::Red;
    // Darker and greyer than the sea, which is greener.
    if (c.b > c.g + 30 && c.g < c.r + 40 && c.r < 110 && c.b < 210) return Ink::Navy;
    if (luminance(glm::vec3(c)) < 60) return Ink::Dark;
    return Ink::None;
}

// The figure's pixels in a box around the ragdoll root, in coordinates relative to the root on screen.
struct Figure {
    glm::ivec2 root{-1};
    std::vector<std::pair<glm::ivec2, Ink>> pixels;
    int count(Ink ink) const {
        return static_cast<int>(
            std::count_if(pixels.begin(), pixels.end(), [&](auto& p) { return p.second == ink; }));
    }
    // Mean height on screen (window y, relative to the root) of one ink.
    float mean_y(Ink ink) const {
        float sum = 0;
        int n = 0;
        for (const auto& [at, i] : pixels) {
            if (i == ink) {
                sum += static_cast<float>(at.y);
                ++n;
            }
        }
        return n ? sum / static_cast<float>(n) : 0.0f;
    }
    int lowest() const {
        int y = -100000;
        for (const auto& [at, i] : pixels) y = std::max(y, at.y);
        return y;
    }
    int width() const {
        int lo = 100000, hi = -100000;
        for (const auto& [at, i] : pixels) {
            lo = std::min(lo, at.x);
            hi = std::max(hi, at.x);
        }
        return pixels.empty() ? 0 : hi - lo;
    }
};

Figure figure(OffscreenGame& g, int half = 170) {
    Figure f;
    GameObject* root = g.engine().find_object("Ragdoll");
    if (!root) return f;
    const auto at = on_screen(g, root->transform().position());
    if (!at) return f;
    f.root = *at;
    const Picture& p = g.picture();
    for (int y = at->y - half * 3 / 2; y <= at->y + half; ++y) {
        for (int x = at->x - half; x <= at->x + half; ++x) {
            if (x < 0 || y < 0 || x >= p.width || y >= p.height) continue;
            const Ink ink = ink_of(p.at(x, y));
            if (ink != Ink::None) f.pixels.push_back({{x - at->x, y - at->y}, ink});
        }
    }
    return f;
}

// Of the pixels either figure covers, the share only one of them does.
float outline_change(const Figure& a, const Figure& b) {
    auto key = [](glm::ivec2 p) { return static_cast<long>(p.y) * 4096 + p.x; };
    std::vector<long> ka, kb;
    for (const auto& px : a.pixels) ka.push_back(key(px.first));
    for (const auto& px : b.pixels) kb.push_back(key(px.first));
    std::sort(ka.begin(), ka.end());
    std::sort(kb.begin(), kb.end());
    std::vector<long> both;
    std::set_intersection(ka.begin(), ka.end(), kb.begin(), kb.end(), std::back_inserter(both));
    const float all = static_cast<float>(ka.size() + kb.size() - both.size());
    return all > 0 ? 1.0f - static_cast<float>(both.size()) / all : 0.0f;
}

Animator* runner_animator(Engine& engine) {
    GameObject* model = engine.find_object("Model");
    return model ? model->get_component<Animator>() : nullptr;
}

TEST(Screens, RunnerSwingsItsLimbsAndACoinCastsAShadow) {
    OffscreenGame g({"--seed", "5", "--autopilot", "--fps", "30"});
    ASSERT_TRUE(g.game().ok()) << g.game().error();
    Engine& engine = g.engine();
    ASSERT_TRUE(g.skip_until([&] { return is_active(engine, "BrainScaleGO"); }, 120));
    g.run(45);  // running, out of the intro camera's blend
    const Figure a = figure(g);
    g.run(7);  // about half a stride later
    const Figure b = figure(g);
    g.keep("runner-run");
    ASSERT_GT(a.count(Ink::Red), 400) << "the runner's jacket on screen";
    ASSERT_GT(b.count(Ink::Navy), 150) << "and its trousers";
    EXPECT_GT(outline_change(a, b), 0.2f) << "legs and arms swing from frame to frame";

    // A coin ahead on the deck, its shadow's middle against the deck beside it.
    int probed = 0;
    for (ContactShadow* shadow : engine.find_objects_of_type<ContactShadow>()) {
        GameObject& coin = shadow->game_object();
        if (coin.name() != "Coin") continue;
        const glm::vec3 at = coin.transform().position();
        const auto under = on_screen(g, at - glm::vec3(0, 0.8f, 0));
        const auto beside = on_screen(g, at - glm::vec3(0, 0.8f, 0.6f));
        const auto body = on_screen(g, at);
        if (!under || !beside || !body) continue;
        // Clear of the interface, near enough that fog leaves the blob its contrast, and ahead of the
        // runner, whose hat would stand in for the deck.
        const bool clear =
            under->x > 160 && under->x < 640 && under->y > 480 && under->y < 620 && body->y < under->y - 12;
        const float deck = luminance(g.picture().mean(beside->x, beside->y, 1));
        if (!clear || deck < 200) continue;
        const float shade = luminance(g.picture().mean(under->x, under->y, 1));
        EXPECT_LT(shade, deck - 15) << "the shadow's darker ink under the coin at " << under->x << ","
                                    << under->y;
        if (++probed == 3) break;
    }
    EXPECT_GT(probed, 0) << "a coin on screen clear of the interface";
}

TEST(Screens, RunnerOnFireFlapsItsArmsOut) {
    OffscreenGame g({"--seed", "5", "--autopilot", "--fps", "30"});
    ASSERT_TRUE(g.game().ok()) << g.game().error();
    Engine& engine = g.engine();
    ASSERT_TRUE(g.skip_until([&] { return is_active(engine, "BrainScaleGO"); }, 120));
    g.run(45);
    const int running = figure(g).width();
    // As stepping onto a fire floor sets it.
    Animator* animator = runner_animator(engine);
    ASSERT_NE(animator, nullptr);
    animator->set_bool("Fire", true);
    int widest = 0;
    for (int i = 0; i < 8; ++i) {
        g.run(1);
        widest = std::max(widest, figure(g).width());
    }
    g.keep("runner-fire");
    EXPECT_GT(widest, running * 13 / 10) << "arms flapping out from " << running << " px wide";
}

// How far the runner's shadow lies below its boots, in pixels, found by colour alone (the finale's
// camera is easing in, so a projection would miss the figure): the trousers' middle column, the
// boots' lowest dark pixel near it, and the darkest deck pixel below that.
std::optional<int> shadow_below_boots(const Picture& p) {
    std::vector<int> xs;
    int legs = 0;  // the trousers' lowest row
    for (int y = 300; y < 1080; y += 2) {
        for (int x = 120; x < 700; x += 2) {
            if (ink_of(p.at(x, y)) != Ink::Navy) continue;
            xs.push_back(x);
            legs = std::max(legs, y);
        }
    }
    if (xs.size() < 40) return std::nullopt;
    std::nth_element(xs.begin(), xs.begin() + xs.size() / 2, xs.end());
    const int middle = xs[xs.size() / 2];
    int boots = -1;
    for (int y = legs; y < legs + 60; ++y) {
        for (int x = middle - 50; x <= middle + 50; ++x) {
            if (ink_of(p.at(x, y)) == Ink::Dark) boots = y;
        }
    }
    if (boots < 0) return std::nullopt;
    int darkest = boots;
    float least = 1e9f;
    for (int y = boots + 3; y < boots + 90; ++y) {  // past the boots' soft edge
        const glm::ivec3 c = p.at(middle, y);
        if (ink_of(c) != Ink::None || c.b < c.r) continue;  // the deck is bluish
        const float l = luminance(glm::vec3(c));
        if (l < least) {
            least = l;
            darkest = y;
        }
    }
    return darkest - boots;
}

TEST(Screens, RunnerDancesAtTheFinish) {
    OffscreenGame g({"--seed", "5", "--autopilot", "--fps", "30"});
    ASSERT_TRUE(g.game().ok()) << g.game().error();
    Engine& engine = g.engine();
    ASSERT_TRUE(g.skip_until(
        [&] {
            Animator* a = runner_animator(engine);
            return a && a->get_bool("Win");
        },
        4000))
        << "the autopilot reaches the finish";
    g.run(18);  // to a stop at the finale
    int lowest = 1000, highest = -1;
    for (int i = 0; i < 12; ++i) {
        g.run(1);
        const auto gap = shadow_below_boots(g.picture());
        ASSERT_TRUE(gap) << "the runner and its shadow in view, frame " << i;
        lowest = std::min(lowest, *gap);
        if (*gap > highest) {
            highest = *gap;
            g.keep("runner-win");
        }
    }
    EXPECT_GT(highest - lowest, 12) << "the boots leave the shadow in a hop";
}

TEST(Screens, RunnerFallsAsTheSameFigureAndTumbles) {
    OffscreenGame g({"--seed", "5", "--autopilot", "--no-steering", "--fps", "30"});
    ASSERT_TRUE(g.game().ok()) << g.game().error();
    Engine& engine = g.engine();
    ASSERT_TRUE(g.skip_until([&] { return is_active(engine, "BrainScaleGO"); }, 120));
    // Drawn frame by frame up to the swap to the ragdoll, keeping the figure of the frame before.
    Figure before;
    bool down = false;
    for (int i = 0; i < 600 && !down; ++i) {
        before = figure(g);
        g.run(1);
        down = !is_active(engine, "Character");
    }
    ASSERT_TRUE(down) << "a runner that never steers goes down";
    const Figure after = figure(g);
    ASSERT_GT(before.count(Ink::Red), 200);
    // The camera's jolt on the loss moves the picture a little; a swapped figure changes it wholesale.
    EXPECT_LT(outline_change(before, after), 0.6f) << "the same figure where it was, nothing swapped";
    // The root is at the hips: the trousers hang below it standing, and are above it upside down.
    EXPECT_GT(before.mean_y(Ink::Navy), 20.0f) << "upright before the fall";

    g.run(24);  // most of it in the fall's slow motion
    g.keep("runner-fall");
    const Figure tumbled = figure(g);
    ASSERT_GT(tumbled.count(Ink::Navy), 100) << "the fallen runner in view";
    EXPECT_LT(tumbled.mean_y(Ink::Navy), 0.0f) << "head over heels";
}

}  // namespace
}  // namespace fr::test
