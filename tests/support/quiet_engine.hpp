// QuietEngine: an Engine whose log keeps its lines for the test to read and does not echo them to stderr.
#pragma once

#include <utility>

#include "engine/core/engine.hpp"

namespace fr::test {

class QuietEngine : public Engine {
public:
    explicit QuietEngine(EngineConfig config = {}) : Engine(std::move(config)) { log().set_echo(false); }
};

}  // namespace fr::test
