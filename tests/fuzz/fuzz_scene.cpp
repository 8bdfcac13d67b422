// The scene loader: any text is checked against the game's types and, when it passes, built into an
// engine (every object made, every awake() run), without a fault.
#include <cstdint>
#include <string>

#include "session/session.hpp"
#include "content/scene_loader.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fr::Engine engine;
    engine.log().set_echo(false);
    engine.log().set_capacity(0);
    fr::register_all_types(engine.types());
    const auto built = fr::load_objects_from_string(
        engine, std::string_view(reinterpret_cast<const char*>(data), size), "fuzz.json");
    (void)built;
    return 0;
}
