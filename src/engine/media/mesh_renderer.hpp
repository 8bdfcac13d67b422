// MeshRenderer: draws a primitive shape or a named mesh with its materials (see Renderer for the
// shared / own material rules).
#pragma once

#include "engine/media/renderer.hpp"

namespace fr {

class MeshRenderer : public Renderer {
    FR_COMPONENT(MeshRenderer)
public:
};

}  // namespace fr
