// PostProcessVolume: applies a shared PostProcessProfile to the view, everywhere when `isGlobal`, with a
// `weight` (0..1) and a `priority` among overlapping volumes. shared_profile() is the profile itself:
// changing it changes every volume that shares it (there is no per-volume copy).
//
// Choice: only global volumes are modelled; a local one is kept as data for the renderer and
// active_global_volume() ignores it.
#pragma once

#include "engine/core/reflect.hpp"
#include "engine/media/post_process_profile.hpp"

namespace fr {

class PostProcessVolume : public Component {
    FR_COMPONENT(PostProcessVolume)
public:
    Ref<PostProcessProfile> profile;
    bool isGlobal = true;
    float weight = 1.0f;
    float priority = 0.0f;

    PostProcessProfile* shared_profile() const { return profile.get(); }
};

// The enabled, active global volume of highest priority (first created on ties), or nullptr.
PostProcessVolume* active_global_volume(const Engine& engine);

}  // namespace fr
