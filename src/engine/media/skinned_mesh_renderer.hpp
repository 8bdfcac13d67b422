// SkinnedMeshRenderer: draws an animated model (the character's) posed by the Animator on its object or
// above it. Same mesh and material data as MeshRenderer; `rootBone` optionally names the skeleton's root.
#pragma once

#include "engine/media/renderer.hpp"

namespace fr {

class SkinnedMeshRenderer : public Renderer {
    FR_COMPONENT(SkinnedMeshRenderer)
public:
    Ref<GameObject> rootBone;
};

}  // namespace fr
