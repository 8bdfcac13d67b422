// The input-script reader: any text is read or refused without a fault; a script that reads, written
// back line by line and read again, gives the same events.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/input/script.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::string error;
    const auto script = fr::parse_input_script(text, error);
    if (!script) return 0;
    std::string again;
    for (const fr::InputEvent& e : script->events) again += fr::format_input_event(e) + "\n";
    const auto reread = fr::parse_input_script(again, error);
    if (!reread || !(reread->events == script->events)) std::abort();
    return 0;
}
