/*
 * Drives the ad SDK through events rather than by polling: start() hooks the initialisation event,
 * and its handler then sets up the interstitial, rewarded and banner formats in turn. Full-screen
 * ads run in a loop of load, show when ready, then load again once the ad is hidden or fails to
 * display. A failed load joins the same loop later through RetryAfterFailure. State carried
 * between callbacks is one attempt counter per full-screen format plus rewardType, which is
 * written when a rewarded ad is requested and read when its reward arrives. The handlers ignore
 * the ad unit id they receive, so each format assumes a single unit.
 */
#include "game/services/ad_manager.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "game/economy/score_manager.hpp"

namespace fr {

namespace {

// "2" ... "64": the shortest text that reads back as the same double.
std::string shortest(double value) {
    // The shortest form of a double needs at most 24 characters, so 32 cannot overflow and the
    // error code needs no check. to_chars writes no terminating zero, which is why the string is
    // built from the two pointers.
    char buf[32];
    auto res = std::to_chars(buf, buf + sizeof buf, value);
    return std::string(buf, res.ptr);
}

// Returns a std::string so that callers can join it to a plain text literal or a const char*
// prefix with +.
std::string code_name(const AdErrorInfo& errorInfo) {
    return ad_error_code_name(errorInfo.code);
}

}  // namespace

// The quoted names are separate from the C++ identifiers, so renaming a member leaves its entry
// here unchanged unless the string is edited too. The three retry counters and rewardType are
// listed although they change during play.
FR_DEFINE_COMPONENT(AdManager) {
    type.name("AdManager");
    type.field("SdkKey", &AdManager::SdkKey);
    type.field("Android_banner", &AdManager::Android_banner);
    type.field("Android_Inter", &AdManager::Android_Inter);
    type.field("Android_rewarded", &AdManager::Android_rewarded);
    type.field("Android_rewardedInter", &AdManager::Android_rewardedInter);
    type.field("Android_MRec", &AdManager::Android_MRec);
    type.field("IOS_banner", &AdManager::IOS_banner);
    type.field("IOS_Inter", &AdManager::IOS_Inter);
    type.field("IOS_rewarded", &AdManager::IOS_rewarded);
    type.field("IOS_rewardedInter", &AdManager::IOS_rewardedInter);
    type.field("IOS_MRec", &AdManager::IOS_MRec);
    type.field("isBannerShowing", &AdManager::isBannerShowing);
    type.field("isMRecShowing", &AdManager::isMRecShowing);
    type.field("interstitialRetryAttempt", &AdManager::interstitialRetryAttempt);
    type.field("rewardedRetryAttempt", &AdManager::rewardedRetryAttempt);
    type.field("rewardedInterstitialRetryAttempt", &AdManager::rewardedInterstitialRetryAttempt);
    type.field("rewardType", &AdManager::rewardType);
    type.field("X", &AdManager::X);
    type.operation("ShowInterstitial", &AdManager::ShowInterstitial);
    type.operation("ShowRewardedInterstitialAd", &AdManager::ShowRewardedInterstitialAd);
    type.operation("ToggleBannerVisibility", &AdManager::ToggleBannerVisibility);
}

// ---------------------------------------------------------------- start-up

void AdManager::awake() {
    // The check comes before any other work, so a later copy never replaces ins, never asks to be
    // kept across loads and never touches the SDK.
    if (ins) {
        engine().destroy(game_object());
        return;
    }
    ins = this;
    engine().keep_across_loads(game_object());
    sdk();  // made now, not in the middle of another service's step
}

void AdManager::start() {
    // Guards against start() still reaching a copy that awake() has asked to destroy; without it
    // the copy would subscribe and initialise the SDK a second time.
    if (ins.get() != this) return;
    AdSdk& s = sdk();
    // Subscribing comes before initialize() so that the event is caught even if it fires inside
    // that call, and the key is set first because initialisation follows directly.
    s.on_initialized.subscribe(*this, [this](const SdkConfiguration& c) { OnSdkInitialized(c); });
    s.set_sdk_key(SdkKey);
    s.initialize();
}

// Nothing is loaded before this point. InitializeBannerAds must run before ToggleBannerVisibility,
// because the first creates the banner that the second shows.
void AdManager::OnSdkInitialized(const SdkConfiguration&) {
    Info("Ad SDK initialised");
    InitializeInterstitialAds();
    InitializeRewardedAds();
    InitializeBannerAds();
    ToggleBannerVisibility();
}

// ldexp(1.0, n) gives exactly 2 to the power n. The clamp keeps n between 0 and 6: attempt 3 gives
// 8 s, attempt 9 still gives 64 s, and zero or a negative attempt gives 1 s. The load-failed
// handlers increment their counter before asking, so their first wait is 2 s, not 1 s.
double AdManager::RetryDelay(int attempt) {
    return std::ldexp(1.0, std::clamp(attempt, 0, 6));
}

// Shared by the three full-screen formats. The caller passes its already incremented counter and
// the member function that loads its format, so this method holds no state of its own. A first
// failure logs "Retrying in 2s..." and calls the loader once, two seconds later; if that load
// fails too, the failure event leads back here with attempt 2.
void AdManager::RetryAfterFailure(int attempt, const AdErrorInfo& errorInfo, const char* failedPrefix,
                                  void (AdManager::*load)()) {
    const double delay = RetryDelay(attempt);
    Info("Load failed: " + code_name(errorInfo) + "\nRetrying in " + shortest(delay) + "s...");
    Info(failedPrefix + code_name(errorInfo));
    // The lambda copies only this and the member pointer. errorInfo is a reference to the event's
    // data and must not be captured, since the lambda runs long after the handler has returned.
    // The cast to float loses nothing, because each delay is a power of two no larger than 64.
    invoke(static_cast<float>(delay), [this, load] { (this->*load)(); });
}

// ---------------------------------------------------------------- interstitial

void AdManager::InitializeInterstitialAds() {
    // All subscriptions are made before the first load, so the result of that load cannot arrive
    // unheard. Keep LoadInterstitial() as the last step when adding handlers.
    FullScreenAds& ads = sdk().interstitial();
    ads.on_loaded.subscribe(
        *this, [this](const std::string& u, const AdInfo& i) { OnInterstitialLoadedEvent(u, i); });
    ads.on_load_failed.subscribe(
        *this, [this](const std::string& u, const AdErrorInfo& e) { OnInterstitialFailedEvent(u, e); });
    ads.on_display_failed.subscribe(*this,
                                    [this](const std::string& u, const AdErrorInfo& e, const AdInfo& i) {
                                        InterstitialFailedToDisplayEvent(u, e, i);
                                    });
    ads.on_hidden.subscribe(
        *this, [this](const std::string& u, const AdInfo& i) { OnInterstitialDismissedEvent(u, i); });
    ads.on_revenue_paid.subscribe(
        *this, [this](const std::string& u, const AdInfo& i) { OnInterstitialRevenuePaidEvent(u, i); });
    LoadInterstitial();
}

// Reached from set-up, from the retry timer, and after an ad is dismissed or fails to display. It
// returns without a result; success or failure comes back through the loaded and load-failed
// handlers.
void AdManager::LoadInterstitial() {
    Info("Inter.Loading...");
    sdk().interstitial().load(Android_Inter);
}

// When no ad is ready the request is dropped, not queued: the caller gets no signal beyond the log
// line, and an ad that finishes loading later does not appear by itself.
void AdManager::ShowInterstitial() {
    if (sdk().interstitial().is_ready(Android_Inter)) {
        Info("Inter.Showing...");
        sdk().interstitial().show(Android_Inter);
    } else {
        Info("Inter.not ready...");
    }
}

void AdManager::OnInterstitialLoadedEvent(const std::string&, const AdInfo&) {
    Info("Interstitial loaded");
    // Only a successful load ends the run of failures. After failures one to four the counter is
    // 4; a load that then succeeds sets it to 0, so the next failure waits 2 s again instead of 32
    // s.
    interstitialRetryAttempt = 0;
}

void AdManager::OnInterstitialFailedEvent(const std::string&, const AdErrorInfo& errorInfo) {
    ++interstitialRetryAttempt;
    RetryAfterFailure(interstitialRetryAttempt, errorInfo,
                      "Interstitial failed to load with error code: ", &AdManager::LoadInterstitial);
}

// A display failure is not a load failure: it leaves the retry counter alone and asks for a fresh
// ad at once, without the back-off.
void AdManager::InterstitialFailedToDisplayEvent(const std::string&, const AdErrorInfo& errorInfo,
                                                 const AdInfo&) {
    Info("Interstitial failed to display with error code: " + code_name(errorInfo));
    LoadInterstitial();
}

void AdManager::OnInterstitialDismissedEvent(const std::string&, const AdInfo&) {
    Info("Interstitial dismissed");
    // Loading starts as soon as the ad closes, to give the next one time to arrive before
    // ShowInterstitial is called again.
    LoadInterstitial();
}

void AdManager::OnInterstitialRevenuePaidEvent(const std::string&, const AdInfo&) {
    Info("Interstitial revenue paid");
}

// ---------------------------------------------------------------- rewarded

void AdManager::InitializeRewardedAds() {
    // Same pattern as the interstitial, with three more events: displayed, clicked and received
    // reward. Of these only the reward event changes game state; the other two are logged.
    FullScreenAds& ads = sdk().rewarded();
    ads.on_loaded.subscribe(*this,
                            [this](const std::string& u, const AdInfo& i) { OnRewardedAdLoadedEvent(u, i); });
    ads.on_load_failed.subscribe(
        *this, [this](const std::string& u, const AdErrorInfo& e) { OnRewardedAdFailedEvent(u, e); });
    ads.on_display_failed.subscribe(*this,
                                    [this](const std::string& u, const AdErrorInfo& e, const AdInfo& i) {
                                        OnRewardedAdFailedToDisplayEvent(u, e, i);
                                    });
    ads.on_displayed.subscribe(
        *this, [this](const std::string& u, const AdInfo& i) { OnRewardedAdDisplayedEvent(u, i); });
    ads.on_clicked.subscribe(
        *this, [this](const std::string& u, const AdInfo& i) { OnRewardedAdClickedEvent(u, i); });
    ads.on_hidden.subscribe(
        *this, [this](const std::string& u, const AdInfo& i) { OnRewardedAdDismissedEvent(u, i); });
    ads.on_received_reward.subscribe(*this, [this](const std::string& u, const AdReward& r, const AdInfo& i) {
        OnRewardedAdReceivedRewardEvent(u, r, i);
    });
    ads.on_revenue_paid.subscribe(
        *this, [this](const std::string& u, const AdInfo& i) { OnRewardedAdRevenuePaidEvent(u, i); });
    LoadRewardedAd();
}

void AdManager::LoadRewardedAd() {
    Info("rewarded Loading...");
    sdk().rewarded().load(Android_rewarded);
}

// The reward argument has to be remembered because the SDK's reward event knows nothing of
// RewardType; OnRewardedAdReceivedRewardEvent reads it back from the rewardType field.
void AdManager::ShowRewardedAd(RewardType reward) {
    if (sdk().rewarded().is_ready(Android_rewarded)) {
        Info("rewarded Showing...");
        // Set before show(), so that the right value is in place however early the reward event
        // fires. It is set only in the ready branch, so a refused request does not alter what an
        // ad already on screen will pay.
        rewardType = reward;
        sdk().rewarded().show(Android_rewarded);
    } else {
        Info("rewarded Ad not ready...");
    }
}

void AdManager::OnRewardedAdLoadedEvent(const std::string&, const AdInfo&) {
    Info("Rewarded ad loaded");
    rewardedRetryAttempt = 0;
}

void AdManager::OnRewardedAdFailedEvent(const std::string&, const AdErrorInfo& errorInfo) {
    ++rewardedRetryAttempt;
    RetryAfterFailure(rewardedRetryAttempt, errorInfo,
                      "Rewarded ad failed to load with error code: ", &AdManager::LoadRewardedAd);
}

void AdManager::OnRewardedAdFailedToDisplayEvent(const std::string&, const AdErrorInfo& errorInfo,
                                                 const AdInfo&) {
    Info("Rewarded ad failed to display with error code: " + code_name(errorInfo));
    LoadRewardedAd();
}

void AdManager::OnRewardedAdDisplayedEvent(const std::string&, const AdInfo&) {
    Info("Rewarded ad displayed");
}

void AdManager::OnRewardedAdClickedEvent(const std::string&, const AdInfo&) {
    Info("Rewarded ad clicked");
}

// Dismissal pays nothing by itself. Payment depends only on the reward event, so closing an ad
// that reported no reward simply loads the next one.
void AdManager::OnRewardedAdDismissedEvent(const std::string&, const AdInfo&) {
    Info("Rewarded ad dismissed");
    LoadRewardedAd();
}

// The payout comes from rewardType alone; the amount inside the SDK's AdReward is ignored. For
// example, ShowRewardedAd(RewardType::doubleCoins) stores the choice, and the event then adds 20
// to the total and logs "doubleCoins".
void AdManager::OnRewardedAdReceivedRewardEvent(const std::string&, const AdReward&, const AdInfo&) {
    Info("Rewarded ad received reward");
    double amount = 0;
    const char* line = nullptr;
    switch (rewardType) {
        case RewardType::addCoins:
            amount = 10;
            line = "addCoins";
            break;
        case RewardType::doubleCoins:
            amount = 20;
            line = "doubleCoins";
            break;
        default:  // SkipLevel or any other value pays nothing
            // Returning here, ahead of the ScoreManager check, means a reward that pays nothing
            // never logs a missing store as an error. It also guarantees that line is not null
            // below.
            return;
    }
    if (!ScoreManager::Instance) {
        engine().log().error(std::string("No ScoreManager to pay the reward into; ") + line + " not paid");
        return;
    }
    ScoreManager::Instance->AddMoneyToTotal(amount);
    Info(line);
}

void AdManager::OnRewardedAdRevenuePaidEvent(const std::string&, const AdInfo&) {
    Info("Rewarded ad revenue paid");
}

// ---------------------------------------------------------------- rewarded interstitial

void AdManager::InitializeRewardedInterstitialAds() {
    // Mirrors the rewarded set-up on its own SDK object, with its own unit id and retry counter,
    // so failures of one format never lengthen the other's delay.
    FullScreenAds& ads = sdk().rewarded_interstitial();
    ads.on_loaded.subscribe(
        *this, [this](const std::string& u, const AdInfo& i) { OnRewardedInterstitialAdLoadedEvent(u, i); });
    ads.on_load_failed.subscribe(*this, [this](const std::string& u, const AdErrorInfo& e) {
        OnRewardedInterstitialAdFailedEvent(u, e);
    });
    ads.on_display_failed.subscribe(*this,
                                    [this](const std::string& u, const AdErrorInfo& e, const AdInfo& i) {
                                        OnRewardedInterstitialAdFailedToDisplayEvent(u, e, i);
                                    });
    ads.on_displayed.subscribe(*this, [this](const std::string& u, const AdInfo& i) {
        OnRewardedInterstitialAdDisplayedEvent(u, i);
    });
    ads.on_clicked.subscribe(
        *this, [this](const std::string& u, const AdInfo& i) { OnRewardedInterstitialAdClickedEvent(u, i); });
    ads.on_hidden.subscribe(*this, [this](const std::string& u, const AdInfo& i) {
        OnRewardedInterstitialAdDismissedEvent(u, i);
    });
    ads.on_received_reward.subscribe(*this, [this](const std::string& u, const AdReward& r, const AdInfo& i) {
        OnRewardedInterstitialAdReceivedRewardEvent(u, r, i);
    });
    ads.on_revenue_paid.subscribe(*this, [this](const std::string& u, const AdInfo& i) {
        OnRewardedInterstitialAdRevenuePaidEvent(u, i);
    });
    LoadRewardedInterstitialAd();
}

void AdManager::LoadRewardedInterstitialAd() {
    Info("rewardedInter Loading...");
    sdk().rewarded_interstitial().load(Android_rewardedInter);
}

void AdManager::ShowRewardedInterstitialAd() {
    if (sdk().rewarded_interstitial().is_ready(Android_rewardedInter)) {
        Info("rewardedInter Showing...");
        sdk().rewarded_interstitial().show(Android_rewardedInter);
    } else {
        Info("rewardedInter Ad not ready...");
    }
}

void AdManager::OnRewardedInterstitialAdLoadedEvent(const std::string&, const AdInfo&) {
    Info("Rewarded interstitial ad loaded");
    rewardedInterstitialRetryAttempt = 0;
}

void AdManager::OnRewardedInterstitialAdFailedEvent(const std::string&, const AdErrorInfo& errorInfo) {
    ++rewardedInterstitialRetryAttempt;
    RetryAfterFailure(
        rewardedInterstitialRetryAttempt, errorInfo,
        "Rewarded interstitial ad failed to load with error code: ", &AdManager::LoadRewardedInterstitialAd);
}

void AdManager::OnRewardedInterstitialAdFailedToDisplayEvent(const std::string&, const AdErrorInfo& errorInfo,
                                                             const AdInfo&) {
    Info("Rewarded interstitial ad failed to display with error code: " + code_name(errorInfo));
    LoadRewardedInterstitialAd();
}

void AdManager::OnRewardedInterstitialAdDisplayedEvent(const std::string&, const AdInfo&) {
    Info("Rewarded interstitial ad displayed");
}

void AdManager::OnRewardedInterstitialAdClickedEvent(const std::string&, const AdInfo&) {
    Info("Rewarded interstitial ad clicked");
}

void AdManager::OnRewardedInterstitialAdDismissedEvent(const std::string&, const AdInfo&) {
    Info("Rewarded interstitial ad dismissed");
    LoadRewardedInterstitialAd();
}

void AdManager::OnRewardedInterstitialAdReceivedRewardEvent(const std::string&, const AdReward&,
                                                            const AdInfo&) {
    Info("Rewarded interstitial ad received reward");
}

void AdManager::OnRewardedInterstitialAdRevenuePaidEvent(const std::string&, const AdInfo&) {
    Info("Rewarded interstitial ad revenue paid");
}

// ---------------------------------------------------------------- banner

void AdManager::InitializeBannerAds() {
    // Subscribing comes before create(), so that an event raised during creation is not missed.
    // The background colour is opaque white, and it is applied after create() because it addresses
    // the banner by its unit id.
    AdViews& banner = sdk().banner();
    banner.on_loaded.subscribe(
        *this, [this](const std::string& u, const AdInfo& i) { OnBannerAdLoadedEvent(u, i); });
    banner.on_load_failed.subscribe(
        *this, [this](const std::string& u, const AdErrorInfo& e) { OnBannerAdFailedEvent(u, e); });
    banner.on_clicked.subscribe(
        *this, [this](const std::string& u, const AdInfo& i) { OnBannerAdClickedEvent(u, i); });
    banner.on_revenue_paid.subscribe(
        *this, [this](const std::string& u, const AdInfo& i) { OnBannerAdRevenuePaidEvent(u, i); });
    banner.create(Android_banner, AdViewPosition::BottomCenter);
    banner.set_background_color(Android_banner, Color{1, 1, 1, 1});
}

// Each call asks the SDK to show the banner; there is no hide branch and no flag is changed, so
// calling it again does not take the banner away.
void AdManager::ToggleBannerVisibility() {
    sdk().banner().show(Android_banner);
    Info("Show Banner");
}

void AdManager::OnBannerAdLoadedEvent(const std::string&, const AdInfo&) {
    Info("Banner ad loaded");
}

// Unlike the full-screen formats, a failed banner load is only logged: no counter and no timed
// retry is involved here.
void AdManager::OnBannerAdFailedEvent(const std::string&, const AdErrorInfo& errorInfo) {
    Info("Banner ad failed to load with error code: " + code_name(errorInfo));
}

void AdManager::OnBannerAdClickedEvent(const std::string&, const AdInfo&) {
    Info("Banner ad clicked");
}

void AdManager::OnBannerAdRevenuePaidEvent(const std::string&, const AdInfo&) {
    Info("Banner ad revenue paid");
}

// ---------------------------------------------------------------- MREC

void AdManager::InitializeMRecAds() {
    // Creates the view but does not show it; showing is left to ToggleMRecVisibility. It takes the
    // same bottom-centre position as the banner.
    AdViews& mrec = sdk().mrec();
    mrec.on_loaded.subscribe(*this,
                             [this](const std::string& u, const AdInfo& i) { OnMRecAdLoadedEvent(u, i); });
    mrec.on_load_failed.subscribe(
        *this, [this](const std::string& u, const AdErrorInfo& e) { OnMRecAdFailedEvent(u, e); });
    mrec.on_clicked.subscribe(*this,
                              [this](const std::string& u, const AdInfo& i) { OnMRecAdClickedEvent(u, i); });
    mrec.on_revenue_paid.subscribe(
        *this, [this](const std::string& u, const AdInfo& i) { OnMRecAdRevenuePaidEvent(u, i); });
    mrec.create(Android_MRec, AdViewPosition::BottomCenter);
}

void AdManager::ToggleMRecVisibility() {
    // The flag records what was last requested, not what the SDK reports. Starting from false, the
    // first call shows the view and sets it to true, and the second hides it and sets it back.
    if (isMRecShowing) {
        sdk().mrec().hide(Android_MRec);
        Info("Hide MREC");
    } else {
        sdk().mrec().show(Android_MRec);
        Info("Show MREC");
    }
    isMRecShowing = !isMRecShowing;
}

void AdManager::OnMRecAdLoadedEvent(const std::string&, const AdInfo&) {
    Info("MRec ad loaded");
}

void AdManager::OnMRecAdFailedEvent(const std::string&, const AdErrorInfo& errorInfo) {
    Info("MRec ad failed to load with error code: " + code_name(errorInfo));
}

void AdManager::OnMRecAdClickedEvent(const std::string&, const AdInfo&) {
    Info("MRec ad clicked");
}

void AdManager::OnMRecAdRevenuePaidEvent(const std::string&, const AdInfo&) {
    Info("MRec ad revenue paid");
}

}  // namespace fr
