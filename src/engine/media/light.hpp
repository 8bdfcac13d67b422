// Light: a directional light shining along its object's forward, with a colour and an intensity.
#pragma once

#include "engine/core/reflect.hpp"

namespace fr {

class Light : public Component {
    FR_COMPONENT(Light)
public:
    Color color{1.0f, 0.96f, 0.84f, 1.0f};
    float intensity = 1.0f;

    glm::vec3 direction() const { return transform().forward(); }
};

}  // namespace fr
