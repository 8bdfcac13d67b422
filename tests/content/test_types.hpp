// Components with a field of every kind, for loader tests.
#pragma once

#include <string>
#include <vector>

#include "engine/core/engine.hpp"

namespace fr::test {

enum class Mode { Idle = 0, Run = 1, Fly = 2 };

// The numbers start at zero and the flag at false, so a test can tell a loaded value from an
// untouched one only if it loads something else.
class Probe : public Component {
    FR_COMPONENT(Probe)
public:
    bool flag = false;
    int count = 0;
    Mode mode = Mode::Idle;
    float speed = 0;
    double money = 0;
    std::string label;
    glm::vec2 v2{0.0f};
    glm::vec3 v3{0.0f};
    glm::vec4 v4{0.0f};
    // glm's quaternion constructor takes w first, so this is the identity rotation.
    glm::quat turn{1, 0, 0, 0};
    Color tint;
    LayerMask mask;
    Ref<GameObject> target;
    Ref<Probe> partner;
    std::vector<Ref<GameObject>> points;
    MaterialRef material;
    std::vector<MaterialRef> materials;
    std::vector<std::string> words;
    std::vector<float> weights;
    std::vector<int> counts;

    // Counts awake() calls on this instance. It is left out of the registered fields, so it has no
    // text name there.
    int awakes = 0;
    void awake() override { ++awakes; }
};

class Marker : public Component {
    FR_COMPONENT(Marker)
};

// Stands in wherever a Marker is wanted.
class SpecialMarker : public Marker {
    FR_COMPONENT(SpecialMarker)
};

class Needy : public Component {
    FR_COMPONENT(Needy)
public:
    Ref<GameObject> must;
    Ref<Marker> marker;
    std::vector<Ref<Marker>> markers;
};

void register_test_types(TypeRegistry& registry);

}  // namespace fr::test
