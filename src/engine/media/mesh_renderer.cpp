/*
 * Registers the mesh and materials inherited from Renderer as fields.
 */
#include "engine/media/mesh_renderer.hpp"

namespace fr {

FR_DEFINE_COMPONENT(MeshRenderer) {
    type.name("MeshRenderer");
    type.field("mesh", &MeshRenderer::mesh);
    type.field("materials", &MeshRenderer::materials_);
}

}  // namespace fr
