// Money text: every finite amount written as the stored "score" text reads back bit for bit, and any
// text is read or refused without a fault.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "game/economy/number_text.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size >= sizeof(double)) {
        double money = 0;
        std::memcpy(&money, data, sizeof money);
        if (std::isfinite(money)) {
            const auto back = fr::money_from_text(fr::money_to_text(money));
            if (!back || std::memcmp(&*back, &money, sizeof money) != 0) std::abort();
        }
    }
    const auto read = fr::money_from_text(std::string_view(reinterpret_cast<const char*>(data), size));
    if (read && !std::isfinite(*read)) std::abort();
    return 0;
}
