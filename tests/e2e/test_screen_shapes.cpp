// The real interface on portrait screens from 16:9 to 21:9: no two controls or captions overlap, none
// runs off the screen or into the ad banner's band, on the start screen, in a level and on each panel.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "content/scene_paths.hpp"
#include "engine/base/prefs.hpp"
#include "engine/ui/event_system.hpp"
#include "engine/ui/layout.hpp"
#include "render/game_view.hpp"
#include "session/session.hpp"

namespace fr {
namespace {

// Strict ancestry: the walk starts at the parent, so an object never counts as below itself.
bool is_below(const GameObject& object, const GameObject& ancestor) {
    for (const GameObject* o = object.parent(); o; o = o->parent()) {
        if (o == &ancestor) return true;
    }
    return false;
}

std::string where(const UiElement& e) {
    return e.object->name() + " [" + std::to_string(e.screen_min.x) + ", " + std::to_string(e.screen_min.y) +
           " .. " + std::to_string(e.screen_max.x) + ", " + std::to_string(e.screen_max.y) + "]";
}

// Checks what the player sees now; returns how many controls were looked at.
std::size_t check_screen(Session& session, const std::string& step) {
    Engine& engine = session.engine();
    const glm::vec2 screen(engine.screen_size());
    // The top edge of the banner, not the bottom of the screen, is the lower limit for controls; y
    // grows downwards here.
    const AdLayout ad = ad_layout(screen);
    auto& events = engine.service<EventSystem>();
    std::size_t seen = 0;
    for (Canvas* canvas : events.canvases()) {
        const std::vector<UiElement> shown = shown_controls(*canvas, screen);
        // The count adds up over the canvases, while overlaps are looked for only between controls
        // of the same canvas.
        seen += shown.size();
        for (std::size_t i = 0; i < shown.size(); ++i) {
            const UiElement& a = shown[i];
            // Half a pixel of slack on each edge absorbs rounding in the layout.
            EXPECT_GE(a.screen_min.x, -0.5f) << step << ": " << where(a);
            EXPECT_GE(a.screen_min.y, -0.5f) << step << ": " << where(a);
            EXPECT_LE(a.screen_max.x, screen.x + 0.5f) << step << ": " << where(a);
            EXPECT_LE(a.screen_max.y, ad.banner_min.y + 0.5f) << step << ": under the banner: " << where(a);
            // Starting at i + 1 compares each pair once and never a control with itself.
            for (std::size_t j = i + 1; j < shown.size(); ++j) {
                const UiElement& b = shown[j];
                // A control nested in another is meant to lie on it, as a caption does on its
                // button, so such pairs are skipped.
                if (is_below(*b.object, *a.object) || is_below(*a.object, *b.object)) continue;
                // The shared rectangle of the two; it has a negative side when they are apart.
                // Both sides must exceed half a pixel to count: x spans 0..100 and 99.7..200 share
                // only 0.3, which passes as touching.
                const glm::vec2 lo = glm::max(a.screen_min, b.screen_min), hi = glm::min(a.screen_max, b.screen_max);
                EXPECT_FALSE(hi.x - lo.x > 0.5f && hi.y - lo.y > 0.5f)
                    << step << ": " << where(a) << " overlaps " << where(b);
            }
        }
    }
    return seen;
}

// Preferences start empty and stay in memory, so no saved progress or setting from an earlier
// session can change what is on screen.
SessionHooks memory_hooks() {
    SessionHooks hooks;
    hooks.make_prefs = [](Log&) { return std::make_unique<MemoryPrefsBackend>(PrefsMap{}); };
    hooks.analytics_dir = testing::TempDir();
    hooks.keep_log = true;
    return hooks;
}

// Fixed steps make waits exact: 20 frames are about 0.67 seconds of game time, 90 are 3 seconds.
void frames(Session& session, int count) {
    for (int i = 0; i < count; ++i) session.frame(1.0f / 30.0f);
}

void show(Session& session, const char* path, bool active) {
    GameObject* panel = find_by_path(session.engine(), path);
    // A wrong path fails here with its name and leaves the helper before the pointer is used.
    ASSERT_NE(panel, nullptr) << path;
    panel->set_active(active);
    frames(session, 20);  // panels grow in over a quarter of a second
}

TEST(ScreenShapes, ControlsNeverOverlapNorSitUnderTheBannerFrom16By9To21By9) {
    // At width 720 these heights give 16:9, 20:9 and 21:9.
    for (int height : {1280, 1600, 1680}) {
        SCOPED_TRACE("720x" + std::to_string(height));
        Options options;
        options.screen_width = 720;
        options.screen_height = height;
        Session session(options, 3, memory_hooks());
        session.engine().log().set_echo(false);
        ASSERT_TRUE(session.load_first_scene());
        frames(session, 10);
        // The minimum count keeps the check from passing on an empty screen, where there would be
        // nothing to compare.
        EXPECT_GE(check_screen(session, "start"), 5u);

        session.engine().service<EventSystem>().click_named("Settings");
        frames(session, 20);
        // Proves that the click opened the panel before its layout is measured.
        ASSERT_NE(session.engine().find_object("SettingsClose"), nullptr);
        EXPECT_GE(check_screen(session, "settings"), 8u);
        session.engine().service<EventSystem>().click_named("SettingsClose");
        frames(session, 20);

        session.engine().service<EventSystem>().click_named("TapToStart");
        frames(session, 90);
        EXPECT_GE(check_screen(session, "running"), 2u);

        // The end panels are switched on directly instead of playing to a loss or a win. The lost
        // panel is hidden again first, so that the two are not measured on top of each other.
        show(session, "/Canvas/GameOverLostPanel", true);
        EXPECT_GE(check_screen(session, "lost"), 5u);
        show(session, "/Canvas/GameOverLostPanel", false);
        show(session, "/Canvas/GameOverWonPanel", true);
        EXPECT_GE(check_screen(session, "won"), 6u);
    }
}

}  // namespace
}  // namespace fr
