// Session: one run of the game, the same in every host. It builds the engine and the game's services
// from what the host hands it (SessionHooks), loads the first scene and runs one real frame at a time;
// the host makes the hooks, pumps its own events into the engine's input and calls frame().
//
// The rules every host shares live here once:
// - A full-screen ad covers the game as it covers an app on a phone: the ad SDK's clock always runs, the
//   game's frame only while no full-screen ad shows (frame()).
// - Escape clicks "SettingsClose" when the settings panel shows it, else "Settings", unless a full-screen
//   ad covers the game (press_escape()).
// - A pointer press goes to a full-screen ad first (its close control, else the ad), then to a shown
//   banner when the press starts on it, and only then to the game (take_press()).
// - The first sound device plays the clips; without one the run is muted with one log line
//   (open_audio()).
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "engine/base/prefs.hpp"
#include "engine/core/engine.hpp"
#include "engine/input/input.hpp"
#include "render/ui_pass.hpp"
#include "session/options.hpp"

namespace fr {

class AdSdk;

// What a host provides: where the preferences and the analytics file live, how a link opens.
struct SessionHooks {
    // The preference store's backend; empty: a file in --data-dir (else the default data folder).
    std::function<std::unique_ptr<PrefsBackend>(Log&)> make_prefs;
    // The analytics SDK's folder; empty: the same data folder.
    std::filesystem::path analytics_dir;
    // Opens a checked http(s) link and returns why it failed (empty: it started); empty hook: links are
    // only logged.
    std::function<std::string(const std::string&)> open_url;
    // Keep the log's in-memory capture; the game itself reads its log nowhere, stderr has every line.
    bool keep_log = false;
    // Someone looks at the frames. Without it (headless) the work that only feeds a picture is skipped
    // (Engine::presenting), and the main camera is never moved to the live virtual camera: finding the
    // live camera is a search of every component.
    bool presenting = true;
};

class Session {
public:
    Session(const Options& options, std::uint64_t seed, SessionHooks hooks = {});
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    Engine& engine() { return *engine_; }
    const std::filesystem::path& data_dir() const { return data_dir_; }
    // Another game holds the data folder: this one must stop before it plays.
    bool data_folder_in_use() const { return folder_in_use_; }
    // Loads scene 0; false (with the reason logged) when the scene data cannot be read.
    bool load_first_scene();
    // Plays the game's sounds on the first sound device (see above).
    void open_audio();
    // One real frame of dt seconds (see above).
    void frame(float dt);
    // Escape from the host's keyboard (see above).
    void press_escape();
    // A pointer press or release in game screen pixels; true when an ad on screen took it. `pointer_held`:
    // the game already holds the pointer from an earlier press (a drag never ends on a banner).
    bool take_press(InputEvent::Kind kind, glm::vec2 at, bool pointer_held);
    // What the renderer is told about the game's interface this frame.
    UiHints ui_hints();

private:
    // The ad banner's band is a bottom safe area of the interface; worked out again only when the
    // screen size differs from the one it was last worked out for.
    void keep_controls_off_the_banner();

    std::filesystem::path data_dir_;
    bool folder_in_use_ = false;
    std::unique_ptr<Engine> engine_;
    AdSdk* ads_ = nullptr;  // the engine's ad service, made with it and living as long
    glm::ivec2 insets_screen_{0, 0};  // the screen size the safe insets were set for; none yet
    bool audio_open_ = false;
};

void register_all_types(TypeRegistry& types);

// The folder with the game's own data (scene files, fonts): $FROSTRUN_ASSETS, else the build's.
std::filesystem::path asset_dir();

}  // namespace fr
