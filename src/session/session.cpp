/*
 * Puts the engine, its services and the host's hooks together into one playable run, and stands
 * between the host and the game wherever an ad may be on screen. The constructor makes everything
 * except the scene and the sound device, which load_first_scene and open_audio add afterwards.
 * From then on frame moves the ads and the game forward, while take_press and press_escape decide
 * whether input reaches the game. The ad service's state is what all three consult.
 */
#include "session/session.hpp"

#include <cstdlib>

#include "content/scene_loader.hpp"
#include "engine/media/audio_output.hpp"
#include "engine/media/camera_brain.hpp"
#include "engine/media/open_url.hpp"
#include "engine/media/types.hpp"
#include "engine/path/types.hpp"
#include "engine/physics/types.hpp"
#include "engine/sdk/ad_sdk.hpp"
#include "engine/sdk/ad_settings.hpp"
#include "engine/sdk/analytics_sdk.hpp"
#include "engine/tween/tweens.hpp"
#include "engine/ui/event_system.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/types.hpp"
#include "game/types.hpp"
#include "game/ui/ui_manager.hpp"
#include "render/game_view.hpp"
#include "render/openal_output.hpp"

namespace fr {

// An empty FROSTRUN_ASSETS counts as unset, so the folder built into the program is used.
std::filesystem::path asset_dir() {
    if (const char* env = std::getenv("FROSTRUN_ASSETS"); env && *env) return env;
    return FROSTRUN_DEFAULT_ASSET_DIR;
}

void register_all_types(TypeRegistry& types) {
    register_platform_physics_types(types);
    register_platform_path_types(types);
    register_media_types(types);
    register_ui_types(types);
    register_game_types(types);
}

// The order matters: the preference factory goes into the config before the engine is made from
// it, the screen size is set before the banner's band is worked out from it, and the types are
// registered before any scene can be loaded.
Session::Session(const Options& options, std::uint64_t seed, SessionHooks hooks) {
    EngineConfig config;
    config.seed = seed;
    data_dir_ = options.data_dir.empty() ? default_data_dir() : options.data_dir;
    const auto data_dir = data_dir_;
    if (hooks.make_prefs) {
        config.make_prefs = std::move(hooks.make_prefs);
    } else {
        // Captures this because it reports back through folder_in_use_, which works since a
        // Session can be neither copied nor moved. With a host's own make_prefs the flag stays
        // false.
        config.make_prefs = [this, data_dir](Log& log) {
            auto backend = std::make_unique<FilePrefsBackend>(data_dir, log);
            folder_in_use_ = backend->folder_in_use();
            return backend;
        };
    }
    engine_ = std::make_unique<Engine>(std::move(config));
    if (!hooks.keep_log) engine_->log().set_capacity(0);
    engine_->set_screen_size({options.screen_width, options.screen_height});
    register_all_types(engine_->types());
    // Services the scene relies on, created up front so none is first made inside a frame.
    engine_->service<Tweens>();
    engine_->service<EventSystem>();
    keep_controls_off_the_banner();
    engine_->set_presenting(hooks.presenting);
    if (hooks.presenting) engine_->service<CameraBrain>();
    auto& ads = engine_->service<AdSdk>();
    ads_ = &ads;
    // An empty ad_config means ads.json in the asset folder, so FROSTRUN_ASSETS moves that file as
    // well.
    ads.configure(load_ad_settings(options.ad_config.empty() ? asset_dir() / "ads.json" : options.ad_config,
                                   engine_->log()));
    // When another game holds the data folder, analytics gets no folder at all, not even the
    // host's own analytics_dir.
    if (!folder_in_use_)
        engine_->service<AnalyticsSdk>().set_data_dir(hooks.analytics_dir.empty() ? data_dir : hooks.analytics_dir);
    if (hooks.open_url) engine_->service<UrlOpener>().set_hook(std::move(hooks.open_url));
}

// The engine is a member and is destroyed only after this body, so its services can still be
// reached here.
Session::~Session() {
    // The sound device closes before the game it plays for.
    if (audio_open_) engine_->service<AudioService>().set_output(nullptr);
}

void Session::open_audio() {
    std::string why;
    if (auto sound = OpenAlOutput::open(why)) {
        engine_->service<AudioService>().set_output(std::move(sound));
        audio_open_ = true;
    } else {
        engine_->log().info("Sound: " + why + "; running muted");
    }
}

void Session::keep_controls_off_the_banner() {
    // The band is kept free whether or not a banner shows, so nothing moves when one loads.
    if (engine_->screen_size() == insets_screen_) return;
    // Remembering the size makes the call in every frame cheap: the layout is worked out again
    // only after a resize.
    insets_screen_ = engine_->screen_size();
    const AdLayout ad = ad_layout(glm::vec2(insets_screen_));
    // Only the banner's height counts: a band from y 1180 to 1280 gives a bottom inset of 100.
    engine_->service<EventSystem>().set_safe_insets({0.0f, 0.0f, ad.banner_max.y - ad.banner_min.y, 0.0f});
}

// The ads go first, so an ad that ends in real_frame lets the game move on in this same call, and
// one that begins there holds the game back at once.
void Session::frame(float dt) {
    keep_controls_off_the_banner();
    ads_->real_frame(dt);
    if (!ads_->full_screen_ad_showing()) engine_->frame(dt);
}

void Session::press_escape() {
    if (engine_->service<AdSdk>().full_screen_ad_showing()) return;
    InputEvent click;
    click.kind = InputEvent::Kind::Click;
    // The click names its target, so no pointer position is needed. It is queued rather than
    // carried out here.
    click.name = engine_->find_object("SettingsClose") ? "SettingsClose" : "Settings";
    engine_->queue_input(click);
}

bool Session::take_press(InputEvent::Kind kind, glm::vec2 at, bool pointer_held) {
    auto& ads = engine_->service<AdSdk>();
    const AdLayout ad = ad_layout(glm::vec2(engine_->screen_size()));
    // A full-screen ad swallows presses as well as releases, but acts only on the release; the
    // game sees neither.
    if (ads.full_screen_overlay()) {
        if (kind == InputEvent::Kind::Up) {
            if (AdLayout::inside(at, ad.close_min, ad.close_max)) {
                ads.close_full_screen_ad();
            } else {
                ads.click_full_screen_ad();
            }
        }
        return true;
    }
    // A drag the game already holds passes through even over the banner, so the game still gets
    // its release.
    if (pointer_held || !AdLayout::inside(at, ad.banner_min, ad.banner_max)) return false;
    for (const AdViewState& v : ads.views()) {
        // The band alone takes nothing: without a banner that is both shown and loaded, the press
        // falls through to the game.
        if (v.format != AdFormat::Banner || !v.shown || !v.loaded) continue;
        if (kind == InputEvent::Kind::Up) ads.banner().click(v.ad_unit);
        return true;
    }
    return false;
}

// Both hints are raw pointers into the scene and stay unset when the interface or the object is
// absent, for example in an empty scene.
UiHints Session::ui_hints() {
    UiHints hints;
    if (UIManager* ui = UIManager::ins.get(); ui && ui->luckWheelController)
        hints.wheel_controller = &ui->luckWheelController->game_object();
    if (UIManager* ui = UIManager::ins.get(); ui && ui->moneyHolder) hints.on_top = ui->moneyHolder.get();
    return hints;
}

bool Session::load_first_scene() {
    const std::filesystem::path data = asset_dir();
    const std::string scene_file = "scene/main.json";
    if (!std::filesystem::exists(data / scene_file)) {
        engine_->log().warning("No scene data at " + (data / scene_file).string() +
                               "; running an empty scene");
        // A missing file is not an error: an empty scene is added so that load_scene_now(0) still
        // has a scene to load. A file that exists but cannot be read makes this return false
        // instead.
        engine_->add_scene([](Engine&) {});
    } else {
        auto added = add_scene_file(*engine_, data, scene_file);
        if (!added.ok()) {
            engine_->log().error("The scene cannot be loaded:\n" + added.message());
            return false;
        }
    }
    engine_->load_scene_now(0);
    return true;
}

}  // namespace fr
