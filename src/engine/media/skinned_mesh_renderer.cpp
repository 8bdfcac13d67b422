/*
 * Describes the component's fields to the reflection layer; the protected materials_ has to be
 * named through the derived class.
 */
#include "engine/media/skinned_mesh_renderer.hpp"

namespace fr {

FR_DEFINE_COMPONENT(SkinnedMeshRenderer) {
    type.name("SkinnedMeshRenderer");
    type.field("mesh", &SkinnedMeshRenderer::mesh);
    type.field("materials", &SkinnedMeshRenderer::materials_);
    type.field("rootBone", &SkinnedMeshRenderer::rootBone);
}

}  // namespace fr
