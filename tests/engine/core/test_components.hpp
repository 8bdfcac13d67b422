// Small components that record what the engine does to them.
#pragma once

#include <string>
#include <vector>

#include "engine/core/engine.hpp"

namespace fr::test {

// Shared journal of hook calls: "Name.hook".
inline std::vector<std::string>& journal() {
    static std::vector<std::string> j;
    return j;
}

class Recorder : public Component {
    FR_COMPONENT(Recorder)
public:
    std::string label = "r";
    Ref<GameObject> target;
    Ref<Recorder> partner;
    std::vector<Ref<GameObject>> list;
    int updates = 0, fixed_updates = 0;

    void awake() override { journal().push_back(label + ".awake"); }
    void on_enable() override { journal().push_back(label + ".enable"); }
    void on_disable() override { journal().push_back(label + ".disable"); }
    void start() override { journal().push_back(label + ".start"); }
    void update() override { ++updates; }
    void fixed_update() override { ++fixed_updates; }
    void on_destroy() override { journal().push_back(label + ".destroy"); }
};

// Runs before Recorder when both start in the same batch.
class EarlyRecorder : public Recorder {
    FR_COMPONENT(EarlyRecorder)
};

}  // namespace fr::test
