// RewardType: what a finished rewarded ad pays. The values are fixed because the interface's buttons and
// the ad manager agree on them: addCoins pays 10 coins, doubleCoins 20, SkipLevel nothing.
#pragma once

namespace fr {

enum class RewardType : int {
    addCoins = 0,
    doubleCoins = 1,
    SkipLevel = 2,
};

}  // namespace fr
