/*
 * Turns mesh names into shapes and gives a renderer private materials on first write. material()
 * and materials() both pass through own(), which copies a slot's material unless owned_ already
 * lists it, then lists the copy. Assigning a slot leaves owned_ alone.
 */
#include "engine/media/renderer.hpp"

#include <array>
#include <utility>

#include "engine/core/engine.hpp"

namespace fr {

MeshShape mesh_shape(std::string_view mesh) {
    static constexpr std::array<std::pair<std::string_view, MeshShape>, 6> kShapes{{
        {"box", MeshShape::Box},
        {"sphere", MeshShape::Sphere},
        {"cylinder", MeshShape::Cylinder},
        {"capsule", MeshShape::Capsule},
        {"plane", MeshShape::Plane},
        {"quad", MeshShape::Quad},
    }};
    if (mesh.empty()) return MeshShape::None;
    for (auto& [name, shape] : kShapes) {
        if (name == mesh) return shape;
    }
    return MeshShape::Named;
}

void Renderer::set_shared_material(MaterialRef material) {
    if (materials_.empty()) {
        materials_.push_back(std::move(material));
    } else {
        materials_.front() = std::move(material);
    }
}

MaterialRef Renderer::material() {
    if (materials_.empty()) materials_.resize(1);
    return own(0);
}

const std::vector<MaterialRef>& Renderer::materials() {
    if (materials_.empty()) materials_.resize(1);
    // Slots are copied one by one: a shared material sitting in slots 0 and 1 becomes two separate
    // copies, since slot 1 still holds the shared one when its turn comes.
    for (std::size_t i = 0; i < materials_.size(); ++i) own(i);
    return materials_;
}

bool Renderer::owns_material(std::size_t slot) const {
    if (slot >= materials_.size() || !materials_[slot]) return false;
    for (auto& w : owned_) {
        // An expired entry locks to null and cannot match, as the slot was found non-null above.
        if (w.lock() == materials_[slot]) return true;
    }
    return false;
}

MaterialRef& Renderer::own(std::size_t slot) {
    MaterialRef& m = materials_[slot];
    if (owns_material(slot)) return m;
    if (m) {
        m = m->copy();
    } else {
        if (!warned_) {
            warned_ = true;
            engine().log().warning("Renderer on '" + game_object().name() +
                                   "' has no material to write; using a new default one");
        }
        m = std::make_shared<Material>("Default");
    }
    // Entries whose material has died go first, so repeated reassignment does not pile them up.
    std::erase_if(owned_, [](const std::weak_ptr<Material>& w) { return w.expired(); });
    owned_.push_back(m);
    return m;
}

}  // namespace fr
