/*
 * Simulates an ad SDK: load and display outcomes are drawn from a seeded random generator and
 * played out on the SDK's own clock. Calls change state and add timers; advance() runs the due
 * timers, which may queue events, and deliver() raises them, so handlers do not run inside the
 * call that caused them. Full-screen formats share one showing_ slot, while banners and MRECs keep
 * a view per ad unit. Loads can succeed only after initialize() has finished its delay and a key
 * is set.
 */
#include "engine/sdk/ad_sdk.hpp"

#include <algorithm>
#include <cmath>

namespace fr {

namespace {

const char* position_name(AdViewPosition p) {
    switch (p) {
        case AdViewPosition::TopLeft:
            return "top-left";
        case AdViewPosition::TopCenter:
            return "top-center";
        case AdViewPosition::TopRight:
            return "top-right";
        case AdViewPosition::Centered:
            return "centered";
        case AdViewPosition::CenterLeft:
            return "center-left";
        case AdViewPosition::CenterRight:
            return "center-right";
        case AdViewPosition::BottomLeft:
            return "bottom-left";
        case AdViewPosition::BottomCenter:
            return "bottom-center";
        case AdViewPosition::BottomRight:
            return "bottom-right";
    }
    return "?";
}

AdErrorInfo error(AdErrorCode code, std::string message) {
    return {code, std::move(message)};
}

bool pays_reward(AdFormat f) {
    return f == AdFormat::Rewarded || f == AdFormat::RewardedInterstitial;
}

// Keeps the ads' draws apart from the game's while following the same seed.
constexpr std::uint64_t kAdStream = 0x6164732d73696d31ull;

}  // namespace

const char* ad_format_name(AdFormat format) {
    switch (format) {
        case AdFormat::Interstitial:
            return "interstitial";
        case AdFormat::Rewarded:
            return "rewarded";
        case AdFormat::RewardedInterstitial:
            return "rewarded-interstitial";
        case AdFormat::Banner:
            return "banner";
        case AdFormat::MRec:
            return "mrec";
    }
    return "?";
}

const char* ad_error_code_name(AdErrorCode code) {
    switch (code) {
        case AdErrorCode::NoFill:
            return "NO_FILL";
        case AdErrorCode::NetworkError:
            return "NETWORK_ERROR";
        case AdErrorCode::Timeout:
            return "TIMEOUT";
        case AdErrorCode::DisplayFailed:
            return "DISPLAY_FAILED";
        case AdErrorCode::AdNotReady:
            return "AD_NOT_READY";
        case AdErrorCode::AdAlreadyShowing:
            return "AD_ALREADY_SHOWING";
        case AdErrorCode::NotInitialized:
            return "NOT_INITIALIZED";
        case AdErrorCode::InvalidConfiguration:
            return "INVALID_CONFIGURATION";
    }
    return "?";
}

// ---------------------------------------------------------------- full-screen formats

FullScreenAds::FullScreenAds(AdSdk& sdk, AdFormat format)
    : on_loaded(std::string(ad_format_name(format)) + ".loaded", &sdk.calls_),
      on_load_failed(std::string(ad_format_name(format)) + ".load_failed", &sdk.calls_),
      on_display_failed(std::string(ad_format_name(format)) + ".display_failed", &sdk.calls_),
      on_displayed(std::string(ad_format_name(format)) + ".displayed", &sdk.calls_),
      on_clicked(std::string(ad_format_name(format)) + ".clicked", &sdk.calls_),
      on_hidden(std::string(ad_format_name(format)) + ".hidden", &sdk.calls_),
      on_received_reward(std::string(ad_format_name(format)) + ".received_reward", &sdk.calls_),
      on_revenue_paid(std::string(ad_format_name(format)) + ".revenue_paid", &sdk.calls_),
      sdk_(sdk),
      format_(format) {}

FullScreenAds::State FullScreenAds::state(const std::string& ad_unit) const {
    auto it = units_.find(ad_unit);
    return it == units_.end() ? State::Idle : it->second.state;
}

AdInfo FullScreenAds::info(const std::string& ad_unit) const {
    AdInfo i;
    i.ad_unit = ad_unit;
    i.format = format_;
    return i;
}

int FullScreenAds::loads_started(const std::string& ad_unit) const {
    auto it = units_.find(ad_unit);
    return it == units_.end() ? 0 : it->second.loads_started;
}

// Starts a load only from Idle; a call while the unit is Loading, Ready or Showing is recorded and
// otherwise ignored. The outcome is settled now and the timer reveals it after load_latency_s.
void FullScreenAds::load(const std::string& ad_unit) {
    sdk_.record(std::string(ad_format_name(format_)) + ".load " + ad_unit);
    if (state(ad_unit) != State::Idle) return;
    Unit& unit = units_[ad_unit];
    unit.state = State::Loading;
    ++unit.loads_started;
    // Refusal is judged at the call, so a load made during start-up fails with NotInitialized even
    // if start-up ends before the latency does. It still counts in loads_started.
    if (auto blocked = sdk_.load_blocked(ad_unit)) {
        const AdErrorCode code = *blocked;
        sdk_.schedule(sdk_.settings_.load_latency_s, [this, ad_unit, code] {
            units_[ad_unit].state = State::Idle;
            sdk_.post([this, ad_unit, code] { on_load_failed.raise(ad_unit, error(code, "load refused")); });
        });
        return;
    }
    // Drawing here ties the order of random draws to the order of calls, not of timers. When
    // filled, code is a placeholder that is not reported.
    const bool filled = sdk_.chance(sdk_.settings_.fill_rate);
    const AdErrorCode code = filled ? AdErrorCode::NoFill : sdk_.draw_load_error();
    sdk_.schedule(sdk_.settings_.load_latency_s, [this, ad_unit, filled, code] {
        // The state leaves Loading before the event is queued, so a handler of on_load_failed can
        // call load() again at once instead of being ignored.
        units_[ad_unit].state = filled ? State::Ready : State::Idle;
        if (filled) {
            sdk_.post([this, ad_unit] { on_loaded.raise(ad_unit, info(ad_unit)); });
        } else {
            sdk_.post([this, ad_unit, code] { on_load_failed.raise(ad_unit, error(code, "no ad loaded")); });
        }
    });
}

bool FullScreenAds::is_ready(const std::string& ad_unit) const {
    return state(ad_unit) == State::Ready;
}

// Another ad on screen or no ready ad leaves the unit's state alone and takes no random draw. A
// drawn display failure uses up the loaded ad and returns the unit to Idle. Failures are reported
// through on_display_failed, as nothing is returned.
void FullScreenAds::show(const std::string& ad_unit) {
    sdk_.record(std::string(ad_format_name(format_)) + ".show " + ad_unit);
    auto fail = [this, &ad_unit](AdErrorCode code, const char* why) {
        sdk_.post([this, ad_unit, code, why] {
            on_display_failed.raise(ad_unit, error(code, why), info(ad_unit));
        });
    };
    if (sdk_.showing_) return fail(AdErrorCode::AdAlreadyShowing, "another full-screen ad is showing");
    if (!is_ready(ad_unit)) return fail(AdErrorCode::AdNotReady, "no ad is ready");
    if (sdk_.chance(sdk_.settings_.display_failure_rate)) {
        units_[ad_unit].state = State::Idle;
        return fail(AdErrorCode::DisplayFailed, "the ad could not be displayed");
    }
    units_[ad_unit].state = State::Showing;
    sdk_.begin_show(*this, ad_unit);
}

// ---------------------------------------------------------------- views

AdViews::AdViews(AdSdk& sdk, AdFormat format)
    : on_loaded(std::string(ad_format_name(format)) + ".loaded", &sdk.calls_),
      on_load_failed(std::string(ad_format_name(format)) + ".load_failed", &sdk.calls_),
      on_clicked(std::string(ad_format_name(format)) + ".clicked", &sdk.calls_),
      on_revenue_paid(std::string(ad_format_name(format)) + ".revenue_paid", &sdk.calls_),
      sdk_(sdk),
      format_(format) {}

AdInfo AdViews::info(const std::string& ad_unit) const {
    AdInfo i;
    i.ad_unit = ad_unit;
    i.format = format_;
    return i;
}

// The first call for a unit makes its view and starts a load; later calls only move the view and
// raise no event.
void AdViews::create(const std::string& ad_unit, AdViewPosition position) {
    sdk_.record(std::string(ad_format_name(format_)) + ".create " + ad_unit + " " + position_name(position));
    if (auto it = views_.find(ad_unit); it != views_.end()) {
        it->second.position = position;
        return;
    }
    AdViewState& v = views_[ad_unit];
    v.format = format_;
    v.ad_unit = ad_unit;
    v.position = position;
    std::optional<AdErrorCode> code = sdk_.load_blocked(ad_unit);
    if (!code && !sdk_.chance(sdk_.settings_.fill_rate)) code = sdk_.draw_load_error();
    sdk_.schedule(sdk_.settings_.load_latency_s, [this, ad_unit, code] {
        if (code) {
            sdk_.post(
                [this, ad_unit, c = *code] { on_load_failed.raise(ad_unit, error(c, "no ad loaded")); });
            return;
        }
        views_[ad_unit].loaded = true;
        sdk_.post([this, ad_unit] { on_loaded.raise(ad_unit, info(ad_unit)); });
        report_revenue_if_visible(ad_unit);
    });
}

void AdViews::set_background_color(const std::string& ad_unit, Color color) {
    sdk_.record(std::string(ad_format_name(format_)) + ".background " + ad_unit);
    if (auto it = views_.find(ad_unit); it != views_.end()) it->second.background = color;
}

// Showing a view that is already shown does nothing more, which keeps revenue to one event per
// appearance. A loaded view that is hidden and shown again pays again.
void AdViews::show(const std::string& ad_unit) {
    sdk_.record(std::string(ad_format_name(format_)) + ".show " + ad_unit);
    auto it = views_.find(ad_unit);
    if (it == views_.end() || it->second.shown) return;
    it->second.shown = true;
    report_revenue_if_visible(ad_unit);
}

void AdViews::hide(const std::string& ad_unit) {
    sdk_.record(std::string(ad_format_name(format_)) + ".hide " + ad_unit);
    if (auto it = views_.find(ad_unit); it != views_.end()) it->second.shown = false;
}

void AdViews::click(const std::string& ad_unit) {
    auto it = views_.find(ad_unit);
    if (it == views_.end() || !it->second.shown || !it->second.loaded) return;
    sdk_.post([this, ad_unit] { on_clicked.raise(ad_unit, info(ad_unit)); });
}

const AdViewState* AdViews::view(const std::string& ad_unit) const {
    auto it = views_.find(ad_unit);
    return it == views_.end() ? nullptr : &it->second;
}

// Called on load and on show, so whichever comes last posts the event: shown at 0 s and loaded at
// 1 s, it is posted at 1 s.
void AdViews::report_revenue_if_visible(const std::string& ad_unit) {
    const AdViewState& v = views_[ad_unit];
    if (v.shown && v.loaded) sdk_.post([this, ad_unit] { on_revenue_paid.raise(ad_unit, info(ad_unit)); });
}

// ---------------------------------------------------------------- the SDK

AdSdk::AdSdk(Engine& engine)
    : on_initialized("initialized", &calls_),
      engine_(engine),
      random_(engine.random().seed() ^ kAdStream),
      interstitial_(*this, AdFormat::Interstitial),
      rewarded_(*this, AdFormat::Rewarded),
      rewarded_interstitial_(*this, AdFormat::RewardedInterstitial),
      banner_(*this, AdFormat::Banner),
      mrec_(*this, AdFormat::MRec) {}

void AdSdk::set_sdk_key(const std::string& key) {
    record("set key");
    key_ = key;
}

// Only the first call starts the delay. The key is checked in load_blocked(), not here, so it may
// be set at any time before the first load.
void AdSdk::initialize() {
    record("initialize");
    if (state_ != State::NotStarted) return;
    state_ = State::Starting;
    schedule(settings_.start_delay_s, [this] {
        state_ = State::Initialized;
        post([this] { on_initialized.raise(SdkConfiguration{}); });
    });
}

std::optional<AdErrorCode> AdSdk::load_blocked(const std::string& ad_unit) const {
    if (state_ != State::Initialized) return AdErrorCode::NotInitialized;
    if (key_.empty() || ad_unit.empty()) return AdErrorCode::InvalidConfiguration;
    return std::nullopt;
}

bool AdSdk::chance(double rate) {
    // 53 bits in [0, 1): a rate of 0 never hits and a rate of 1 always does.
    const double u = static_cast<double>(random_.next_u64() >> 11) * 0x1.0p-53;
    return u < rate;
}

// Weighted pick: the first entry whose running sum exceeds u wins. With weights 3 and 1 the total
// is 4, and u = 3.2 passes the first sum, 3, and lands on the second, 4. Negative weights count as
// 0. If no weight is positive, u is 0 and below no sum, so NO_FILL stands; unrecognised codes also
// become NoFill.
AdErrorCode AdSdk::draw_load_error() {
    double total = 0;
    for (auto& e : settings_.load_errors) total += std::max(0.0, e.weight);
    const double u = static_cast<double>(random_.next_u64() >> 11) * 0x1.0p-53 * total;
    double acc = 0;
    std::string code = "NO_FILL";
    for (auto& e : settings_.load_errors) {
        acc += std::max(0.0, e.weight);
        if (u < acc) {
            code = e.code;
            break;
        }
    }
    if (code == "NETWORK_ERROR") return AdErrorCode::NetworkError;
    if (code == "TIMEOUT") return AdErrorCode::Timeout;
    return AdErrorCode::NoFill;
}

// Keeps timers_ sorted by due time, then by serial, so timers due at the same moment run in the
// order they were scheduled. Negative delays count as 0.
void AdSdk::schedule(double delay, std::function<void()> action) {
    Timer t{now_ + std::max(0.0, delay), next_serial_++, std::move(action)};
    auto at = std::upper_bound(timers_.begin(), timers_.end(), t, [](const Timer& a, const Timer& b) {
        return a.due < b.due || (a.due == b.due && a.serial < b.serial);
    });
    timers_.insert(at, std::move(t));
}

// From 1.0 with dt 0.5, a timer due at 1.2 whose action schedules another 0.2 later has both run
// in this call, at 1.2 and 1.4; one due at 1.6 waits.
void AdSdk::advance(double dt) {
    if (!(dt > 0)) dt = 0;  // also NaN
    const double target = now_ + dt;
    // A timer's action may schedule more; each runs with the clock at its own due time.
    while (!timers_.empty() && timers_.front().due <= target + 1e-9) {
        // Taken out of the list before it runs, because the action can call schedule(), which
        // inserts into timers_ and may move its elements.
        Timer t = std::move(timers_.front());
        timers_.erase(timers_.begin());
        now_ = std::max(now_, t.due);
        t.action();
    }
    now_ = target;
}

// Swapping the queue out first lets handlers post while the batch runs: their events wait for the
// next deliver(), and the loop's own vector does not change under it.
void AdSdk::deliver() {
    std::vector<std::function<void()>> batch;
    batch.swap(queue_);
    for (auto& event : batch) event();
}

// Timers run before delivery, so an event posted by a timer due in this step goes out in the same
// step.
void AdSdk::input_step() {
    if (!app_clock_) advance(engine_.unscaled_delta_time());
    deliver();
}

// From the first call on, real time drives the clock and input_step() stops advancing it, which
// keeps time from being counted twice. Events queued here still wait for deliver().
void AdSdk::real_frame(float real_dt) {
    app_clock_ = true;
    advance(real_dt);
}

void AdSdk::begin_show(FullScreenAds& ads, const std::string& ad_unit) {
    const std::uint64_t serial = next_serial_++;
    showing_ = Showing{&ads, ad_unit, now_, serial};
    post([&ads, ad_unit] { ads.on_displayed.raise(ad_unit, ads.info(ad_unit)); });
    post([&ads, ad_unit] { ads.on_revenue_paid.raise(ad_unit, ads.info(ad_unit)); });
    if (viewer_ == Viewer::Headless) {
        // The ad may have been closed and another begun by the time this fires; comparing serials
        // keeps an old timer from ending the newer ad.
        schedule(settings_.headless_close_after_s, [this, serial] {
            if (showing_ && showing_->serial == serial) end_show(settings_.headless_watches_to_end);
        });
    }
}

// Needs showing_ to be set, as both callers check. The copy comes first because reset() destroys
// the unit name and pointer used below. The unit returns to Idle and must be loaded again before
// its next show. A reward is queued ahead of on_hidden, so it is raised first.
void AdSdk::end_show(bool watched_to_end) {
    Showing s = *showing_;
    showing_.reset();
    FullScreenAds& ads = *s.ads;
    ads.units_[s.ad_unit].state = FullScreenAds::State::Idle;
    if (watched_to_end && pays_reward(ads.format_)) {
        post([&ads, unit = s.ad_unit] { ads.on_received_reward.raise(unit, AdReward{}, ads.info(unit)); });
    }
    post([&ads, unit = s.ad_unit] { ads.on_hidden.raise(unit, ads.info(unit)); });
}

std::optional<FullScreenOverlay> AdSdk::full_screen_overlay() const {
    if (!showing_) return std::nullopt;
    const double elapsed = now_ - showing_->started_at;
    FullScreenOverlay o;
    o.format = showing_->ads->format_;
    o.ad_unit = showing_->ad_unit;
    o.time_left = std::max(0.0, settings_.ad_length_s - elapsed);
    // The 1e-9 absorbs rounding in summed frame times, so the control is not held back a frame.
    o.close_visible = elapsed + 1e-9 >= settings_.close_control_after_s;
    return o;
}

// Returns false and changes nothing when no ad is up or the close control is not visible yet.
// Closing early still hides the ad but counts as unwatched: for a 30 s rewarded ad, closing at 12
// s leaves 18 s and brings no reward, while closing at 30 s does.
bool AdSdk::close_full_screen_ad() {
    auto overlay = full_screen_overlay();
    if (!overlay || !overlay->close_visible) return false;
    end_show(overlay->time_left <= 1e-9);
    return true;
}

void AdSdk::click_full_screen_ad() {
    if (!showing_) return;
    FullScreenAds& ads = *showing_->ads;
    post([&ads, unit = showing_->ad_unit] { ads.on_clicked.raise(unit, ads.info(unit)); });
}

std::vector<AdViewState> AdSdk::views() const {
    std::vector<AdViewState> out;
    for (auto& [unit, v] : banner_.views_) out.push_back(v);
    for (auto& [unit, v] : mrec_.views_) out.push_back(v);
    return out;
}

}  // namespace fr
