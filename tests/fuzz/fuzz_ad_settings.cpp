// The ad settings reader: any text gives settings within their ranges, never a fault.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/base/log.hpp"
#include "engine/sdk/ad_settings.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fr::Log log;
    log.set_echo(false);
    const fr::AdSettings s =
        fr::parse_ad_settings(std::string_view(reinterpret_cast<const char*>(data), size), log, "ads.json");
    // Written as negated range checks because comparisons with NaN are false: a NaN rate fails the
    // inner test and aborts, while rate < 0 || rate > 1 would let it pass.
    if (!(s.fill_rate >= 0 && s.fill_rate <= 1) || !(s.display_failure_rate >= 0 && s.display_failure_rate <= 1))
        std::abort();
    for (double v : {s.start_delay_s, s.load_latency_s, s.ad_length_s, s.close_control_after_s,
                     s.headless_close_after_s}) {
        // Infinity is not below zero, so finiteness needs its own check.
        if (!std::isfinite(v) || v < 0) std::abort();
    }
    return 0;
}
