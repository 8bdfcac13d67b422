/*
 * Registers the volume's fields and picks the global volume that wins by priority; weight plays no
 * part in the choice.
 */
#include "engine/media/post_process_volume.hpp"

#include "engine/core/engine.hpp"

namespace fr {

FR_DEFINE_COMPONENT(PostProcessVolume) {
    type.name("PostProcessVolume");
    type.field("profile", &PostProcessVolume::profile);
    type.field("isGlobal", &PostProcessVolume::isGlobal);
    type.field("weight", &PostProcessVolume::weight);
    type.field("priority", &PostProcessVolume::priority);
}

PostProcessVolume* active_global_volume(const Engine& engine) {
    PostProcessVolume* best = nullptr;
    for (PostProcessVolume* v : engine.find_objects_of_type<PostProcessVolume>()) {
        // Strictly greater, so the first one found wins a tie: priorities 1, 3, 3 give the second.
        if (v->isGlobal && (!best || v->priority > best->priority)) best = v;
    }
    return best;
}

}  // namespace fr
