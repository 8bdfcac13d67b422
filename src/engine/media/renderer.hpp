// Renderer: what mesh and renderers-own materials have in common: a mesh name and a list of material
// slots. MeshRenderer and SkinnedMeshRenderer derive from it; code that takes "the renderer on this
// object" asks for a Renderer.
//
// Materials are shared until written. shared_material()/shared_materials() read the slots as they are;
// material()/materials() are the write access: the first call replaces each shared slot by this
// renderer's own copy, so a change touches this object only. set_shared_material() assigns without
// copying. A copy of the object (instantiate) shares whatever its original held, own copies included,
// and takes its own copy on its first write access in turn.
//
// Choices: ownership is remembered per material (weakly), not per slot, so a slot the code later sets
// to a shared material counts as shared again. Write access to an empty slot, or with no slot at all,
// makes a fresh default material (warning once per renderer) rather than handing out nothing.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/reflect.hpp"

namespace fr {

enum class MeshShape { None, Box, Sphere, Cylinder, Capsule, Plane, Quad, Named };

// "box", "sphere", "cylinder", "capsule", "plane", "quad"; "" is None; anything else a named mesh.
MeshShape mesh_shape(std::string_view mesh);

class Renderer : public Component {
public:
    std::string mesh;  // a primitive shape name or the name of a mesh asset

    MeshShape shape() const { return mesh_shape(mesh); }

    MaterialRef shared_material() const { return materials_.empty() ? nullptr : materials_.front(); }
    const std::vector<MaterialRef>& shared_materials() const { return materials_; }
    void set_shared_material(MaterialRef material);  // slot 0; the other slots stay
    void set_shared_materials(std::vector<MaterialRef> materials) { materials_ = std::move(materials); }

    MaterialRef material();                       // this renderer's own slot 0
    const std::vector<MaterialRef>& materials();  // every slot made this renderer's own
    // Whether slot i already holds this renderer's own copy.
    bool owns_material(std::size_t slot) const;

protected:
    std::vector<MaterialRef> materials_;

private:
    MaterialRef& own(std::size_t slot);

    std::vector<std::weak_ptr<Material>> owned_;
    bool warned_ = false;
};

}  // namespace fr
