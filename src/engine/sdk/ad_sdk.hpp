// AdSdk: a simulated ad-mediation SDK with interstitial, rewarded and rewarded-interstitial ads (full
// screen) and banner and MREC views. It behaves like a real one, with timings and rates from AdSettings:
// starting takes a delay before the initialised event; a load gets an ad after a latency at the fill
// rate or fails with a named error code; showing a ready ad fires displayed (and revenue paid), then,
// when the viewer closes it, received reward (rewarded formats, only when watched to the end) and hidden.
//
// Threading and timing: everything runs on the main thread. Events are queued and delivered at the
// engine's input step, before any game update of the frame, never inside the call that caused them;
// events queued while delivering wait for the next frame. The SDK keeps its own clock of real time, so
// it goes on while the game's time scale is 0. By default each engine frame advances it by the frame's
// unscaled delta. An app that stops running game frames while a full-screen ad covers the screen calls
// real_frame() on every real frame instead; from its first call on, engine frames no longer advance the
// clock (so no time is counted twice).
//
// Draws (fill, error code, display failure) come from a generator seeded from the engine's seed, apart
// from the game's own draws so ads never shift the game's random sequence.
//
// Choices where a real SDK would differ by vendor:
// - load() while that ad unit is already loading, ready or showing is ignored (one result comes).
// - Before the initialised event, or with an empty SDK key or ad-unit identifier, a load fails with
//   "NOT_INITIALIZED" or "INVALID_CONFIGURATION"; repeating start() does nothing.
// - show() of an ad that is not ready fails to display with "AD_NOT_READY", while another full-screen ad
//   shows with "AD_ALREADY_SHOWING", and at the display-failure rate with "DISPLAY_FAILED"; a failed
//   display uses up the loaded ad.
// - A view (banner, MREC) loads once when created; it reports revenue each time it becomes visible with
//   an ad. A failed view load is not retried.
// - The SDK key is never written to the log or to the call record.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/base/random.hpp"
#include "engine/core/engine.hpp"
#include "engine/core/material.hpp"
#include "engine/sdk/ad_settings.hpp"
#include "engine/sdk/sdk_event.hpp"

namespace fr {

enum class AdFormat { Interstitial, Rewarded, RewardedInterstitial, Banner, MRec };
const char* ad_format_name(AdFormat format);  // "interstitial", "rewarded", ...

enum class AdErrorCode {
    NoFill,
    NetworkError,
    Timeout,
    DisplayFailed,
    AdNotReady,
    AdAlreadyShowing,
    NotInitialized,
    InvalidConfiguration,
};
const char* ad_error_code_name(AdErrorCode code);  // "NO_FILL", "NETWORK_ERROR", ...

enum class AdViewPosition {
    TopLeft,
    TopCenter,
    TopRight,
    Centered,
    CenterLeft,
    CenterRight,
    BottomLeft,
    BottomCenter,
    BottomRight
};

struct AdInfo {
    std::string ad_unit;
    AdFormat format = AdFormat::Interstitial;
    std::string network = "Simulated";
    double revenue = 0.0;
};
struct AdErrorInfo {
    AdErrorCode code = AdErrorCode::NoFill;
    std::string message;
};
struct AdReward {
    std::string label = "coins";
    int amount = 1;
};
struct SdkConfiguration {
    std::string country_code = "ZZ";
};

// What a full-screen ad on screen looks like, for the renderer.
struct FullScreenOverlay {
    AdFormat format = AdFormat::Interstitial;
    std::string ad_unit;
    double time_left = 0;        // until the ad has played to the end
    bool close_visible = false;  // the close control is on screen
};

// A banner or MREC view, for the renderer.
struct AdViewState {
    AdFormat format = AdFormat::Banner;
    std::string ad_unit;
    AdViewPosition position = AdViewPosition::BottomCenter;
    std::optional<Color> background;
    bool loaded = false;
    bool shown = false;
};

class AdSdk;

// One full-screen format: its events and its load / ready / show calls, per ad unit.
class FullScreenAds {
public:
    SdkEvent<const std::string&, const AdInfo&> on_loaded;
    SdkEvent<const std::string&, const AdErrorInfo&> on_load_failed;
    SdkEvent<const std::string&, const AdErrorInfo&, const AdInfo&> on_display_failed;
    SdkEvent<const std::string&, const AdInfo&> on_displayed;
    SdkEvent<const std::string&, const AdInfo&> on_clicked;
    SdkEvent<const std::string&, const AdInfo&> on_hidden;
    SdkEvent<const std::string&, const AdReward&, const AdInfo&> on_received_reward;  // rewarded formats
    SdkEvent<const std::string&, const AdInfo&> on_revenue_paid;

    FullScreenAds(AdSdk& sdk, AdFormat format);
    AdFormat format() const { return format_; }
    void load(const std::string& ad_unit);
    bool is_ready(const std::string& ad_unit) const;
    void show(const std::string& ad_unit);
    int loads_started(const std::string& ad_unit) const;  // loads that went to the network

private:
    friend class AdSdk;
    enum class State { Idle, Loading, Ready, Showing };
    struct Unit {
        State state = State::Idle;
        int loads_started = 0;
    };
    State state(const std::string& ad_unit) const;
    AdInfo info(const std::string& ad_unit) const;

    AdSdk& sdk_;
    AdFormat format_;
    std::map<std::string, Unit> units_;
};

// Banner or MREC views: events and create / show / hide, per ad unit.
class AdViews {
public:
    SdkEvent<const std::string&, const AdInfo&> on_loaded;
    SdkEvent<const std::string&, const AdErrorInfo&> on_load_failed;
    SdkEvent<const std::string&, const AdInfo&> on_clicked;
    SdkEvent<const std::string&, const AdInfo&> on_revenue_paid;

    AdViews(AdSdk& sdk, AdFormat format);
    AdFormat format() const { return format_; }
    void create(const std::string& ad_unit, AdViewPosition position);
    void set_background_color(const std::string& ad_unit, Color color);
    void show(const std::string& ad_unit);
    void hide(const std::string& ad_unit);
    const AdViewState* view(const std::string& ad_unit) const;  // nullptr before create
    // The person tapped the view (ignored unless it shows an ad).
    void click(const std::string& ad_unit);

private:
    friend class AdSdk;
    AdInfo info(const std::string& ad_unit) const;
    void report_revenue_if_visible(const std::string& ad_unit);

    AdSdk& sdk_;
    AdFormat format_;
    std::map<std::string, AdViewState> views_;
};

class AdSdk : public EngineService {
public:
    enum class Viewer { Headless, Person };

    explicit AdSdk(Engine& engine);

    // --- settings
    void configure(const AdSettings& settings) { settings_ = settings; }
    const AdSettings& settings() const { return settings_; }
    // Headless (default): the viewer closes full-screen ads by itself. Person: close_full_screen_ad().
    void set_viewer(Viewer viewer) { viewer_ = viewer; }
    Viewer viewer() const { return viewer_; }

    // --- start-up
    SdkEvent<const SdkConfiguration&> on_initialized;
    void set_sdk_key(const std::string& key);
    void initialize();
    bool initialized() const { return state_ == State::Initialized; }

    // --- formats
    FullScreenAds& interstitial() { return interstitial_; }
    FullScreenAds& rewarded() { return rewarded_; }
    FullScreenAds& rewarded_interstitial() { return rewarded_interstitial_; }
    AdViews& banner() { return banner_; }
    AdViews& mrec() { return mrec_; }

    // --- what the app and the renderer ask
    bool full_screen_ad_showing() const { return showing_.has_value(); }
    std::optional<FullScreenOverlay> full_screen_overlay() const;
    std::vector<AdViewState> views() const;  // banners, then MRECs
    // The person pressed the close control; false (nothing happens) while it is not on screen.
    bool close_full_screen_ad();
    // The person tapped the full-screen ad.
    void click_full_screen_ad();
    // Called by the app once per real frame, also while game frames are paused; see above.
    void real_frame(float real_dt);

    // --- observation
    double now() const { return now_; }  // the SDK's own clock, seconds
    // Every call made to the SDK, in order: "subscribe interstitial.loaded", "set key", "initialize",
    // "interstitial.load UNIT", "banner.create UNIT bottom-center", ...
    const std::vector<std::string>& calls() const { return calls_; }
    std::size_t queued_events() const { return queue_.size(); }

    void input_step() override;

private:
    friend class FullScreenAds;
    friend class AdViews;
    enum class State { NotStarted, Starting, Initialized };
    struct Timer {
        double due;
        std::uint64_t serial;
        std::function<void()> action;
    };
    struct Showing {
        FullScreenAds* ads;
        std::string ad_unit;
        double started_at;
        std::uint64_t serial;
    };

    void advance(double dt);
    void deliver();
    void schedule(double delay, std::function<void()> action);
    void post(std::function<void()> event) { queue_.push_back(std::move(event)); }
    void record(std::string call) { calls_.push_back(std::move(call)); }
    bool chance(double rate);
    AdErrorCode draw_load_error();
    // Why a load cannot go to the network, if it cannot.
    std::optional<AdErrorCode> load_blocked(const std::string& ad_unit) const;
    void begin_show(FullScreenAds& ads, const std::string& ad_unit);
    void end_show(bool watched_to_end);

    Engine& engine_;
    Random random_;
    AdSettings settings_;
    Viewer viewer_ = Viewer::Headless;
    State state_ = State::NotStarted;
    std::string key_;
    double now_ = 0;
    bool app_clock_ = false;
    std::uint64_t next_serial_ = 1;
    std::vector<Timer> timers_;
    std::vector<std::function<void()>> queue_;
    std::vector<std::string> calls_;
    std::optional<Showing> showing_;

    FullScreenAds interstitial_;
    FullScreenAds rewarded_;
    FullScreenAds rewarded_interstitial_;
    AdViews banner_;
    AdViews mrec_;
};

}  // namespace fr
