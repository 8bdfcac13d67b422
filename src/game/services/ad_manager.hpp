// AdManager: the game's one link to the ad-mediation SDK. The first instance serves the whole run (kept
// across scene loads); a copy that a reloaded scene brings destroys its own object and does nothing else.
// Once the SDK is initialised it keeps an interstitial and a rewarded ad loading or loaded, retrying a
// failed load after 2, 4, 8, 16, 32, then 64 s, shows a banner at the bottom centre, and pays 10 or 20
// coins into the money store when a rewarded ad reports its reward. Every event it handles is logged.
//
// The rewarded interstitial and the MREC are fully handled but never set up: nothing calls their
// Initialize operations.
//
// Choices: the retry timer runs on scaled game time (like every delayed call of the game), so a retry
// waits while the settings panel has the game paused. A reward reported while no ScoreManager exists is
// logged as an error and pays nothing, rather than crashing.
#pragma once

#include <string>

#include "game/economy/reward_type.hpp"
#include "engine/core/reflect.hpp"
#include "engine/sdk/ad_sdk.hpp"

namespace fr {

class AdManager : public Component {
    FR_COMPONENT(AdManager)
public:
    std::string SdkKey;
    std::string Android_banner;
    std::string Android_Inter;
    std::string Android_rewarded;
    std::string Android_rewardedInter = "";
    std::string Android_MRec = "";
    std::string IOS_banner;  // carried for an iOS build; nothing here reads the IOS_ identifiers
    std::string IOS_Inter;
    std::string IOS_rewarded;
    std::string IOS_rewardedInter = "";
    std::string IOS_MRec = "";
    bool isBannerShowing = false;  // nothing reads or writes it
    bool isMRecShowing = false;
    int interstitialRetryAttempt = 0;
    int rewardedRetryAttempt = 0;
    int rewardedInterstitialRetryAttempt = 0;
    static inline Ref<AdManager> ins;
    RewardType rewardType = RewardType::addCoins;
    int X = 10;  // designer-set; the payouts do not depend on it

    void awake() override;
    void start() override;

    // --- called by the interface
    void ShowInterstitial();
    void ShowRewardedAd(RewardType reward);
    void ShowRewardedInterstitialAd();
    void ToggleBannerVisibility();

    // --- set-up and SDK handlers (public so tests can drive them)
    void OnSdkInitialized(const SdkConfiguration& configuration);

    void InitializeInterstitialAds();
    void LoadInterstitial();
    void OnInterstitialLoadedEvent(const std::string& adUnitId, const AdInfo& adInfo);
    void OnInterstitialFailedEvent(const std::string& adUnitId, const AdErrorInfo& errorInfo);
    void InterstitialFailedToDisplayEvent(const std::string& adUnitId, const AdErrorInfo& errorInfo,
                                          const AdInfo& adInfo);
    void OnInterstitialDismissedEvent(const std::string& adUnitId, const AdInfo& adInfo);
    void OnInterstitialRevenuePaidEvent(const std::string& adUnitId, const AdInfo& adInfo);

    void InitializeRewardedAds();
    void LoadRewardedAd();
    void OnRewardedAdLoadedEvent(const std::string& adUnitId, const AdInfo& adInfo);
    void OnRewardedAdFailedEvent(const std::string& adUnitId, const AdErrorInfo& errorInfo);
    void OnRewardedAdFailedToDisplayEvent(const std::string& adUnitId, const AdErrorInfo& errorInfo,
                                          const AdInfo& adInfo);
    void OnRewardedAdDisplayedEvent(const std::string& adUnitId, const AdInfo& adInfo);
    void OnRewardedAdClickedEvent(const std::string& adUnitId, const AdInfo& adInfo);
    void OnRewardedAdDismissedEvent(const std::string& adUnitId, const AdInfo& adInfo);
    void OnRewardedAdReceivedRewardEvent(const std::string& adUnitId, const AdReward& reward,
                                         const AdInfo& adInfo);
    void OnRewardedAdRevenuePaidEvent(const std::string& adUnitId, const AdInfo& adInfo);

    void InitializeRewardedInterstitialAds();
    void LoadRewardedInterstitialAd();
    void OnRewardedInterstitialAdLoadedEvent(const std::string& adUnitId, const AdInfo& adInfo);
    void OnRewardedInterstitialAdFailedEvent(const std::string& adUnitId, const AdErrorInfo& errorInfo);
    void OnRewardedInterstitialAdFailedToDisplayEvent(const std::string& adUnitId,
                                                      const AdErrorInfo& errorInfo, const AdInfo& adInfo);
    void OnRewardedInterstitialAdDisplayedEvent(const std::string& adUnitId, const AdInfo& adInfo);
    void OnRewardedInterstitialAdClickedEvent(const std::string& adUnitId, const AdInfo& adInfo);
    void OnRewardedInterstitialAdDismissedEvent(const std::string& adUnitId, const AdInfo& adInfo);
    void OnRewardedInterstitialAdReceivedRewardEvent(const std::string& adUnitId, const AdReward& reward,
                                                     const AdInfo& adInfo);
    void OnRewardedInterstitialAdRevenuePaidEvent(const std::string& adUnitId, const AdInfo& adInfo);

    void InitializeBannerAds();
    void OnBannerAdLoadedEvent(const std::string& adUnitId, const AdInfo& adInfo);
    void OnBannerAdFailedEvent(const std::string& adUnitId, const AdErrorInfo& errorInfo);
    void OnBannerAdClickedEvent(const std::string& adUnitId, const AdInfo& adInfo);
    void OnBannerAdRevenuePaidEvent(const std::string& adUnitId, const AdInfo& adInfo);

    void InitializeMRecAds();
    void ToggleMRecVisibility();
    void OnMRecAdLoadedEvent(const std::string& adUnitId, const AdInfo& adInfo);
    void OnMRecAdFailedEvent(const std::string& adUnitId, const AdErrorInfo& errorInfo);
    void OnMRecAdClickedEvent(const std::string& adUnitId, const AdInfo& adInfo);
    void OnMRecAdRevenuePaidEvent(const std::string& adUnitId, const AdInfo& adInfo);

    // The back-off delay after `attempt` failed loads in a row: 2^min(6, attempt) seconds.
    static double RetryDelay(int attempt);

private:
    AdSdk& sdk() const { return engine().service<AdSdk>(); }
    // Logs the two failure lines and schedules `load` after the back-off for `attempt`.
    void RetryAfterFailure(int attempt, const AdErrorInfo& errorInfo, const char* failedPrefix,
                           void (AdManager::*load)());
    void Info(const std::string& line) const { engine().log().info(line); }
};

}  // namespace fr
