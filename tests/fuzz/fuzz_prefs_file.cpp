// The preference file reader: any bytes are read or refused without a fault; a file that reads, saved
// and read again, keeps every key and value.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/base/prefs.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    fr::PrefsMap first;
    std::string why;
    if (!fr::FilePrefsBackend::from_text(text, first, why)) {
        if (why.empty()) std::abort();  // a refusal always says why
        return 0;
    }
    fr::PrefsMap second;
    if (!fr::FilePrefsBackend::from_text(fr::FilePrefsBackend::to_text(first), second, why)) std::abort();
    if (second != first) std::abort();
    return 0;
}
