#include "game/level/level_path_builder.hpp"

namespace fr {

FR_DEFINE_COMPONENT(LevelPathBuilder) {
    type.name("LevelPathBuilder");
    describe_fields(type);
}

bool LevelPathBuilder::BuildCombinedPath() {
    if (waypoints.empty()) return false;
    waypoints.erase(waypoints.begin());
    PathComponent* component = target();
    if (!component) return build(false);  // reports that there is nothing to build into
    // The angle goes on first so the new path is made with its final normals (and listeners see them);
    // a failed build puts the old angle back.
    const float previous = component->global_normal_angle();
    component->set_global_normal_angle(kNormalAngle);
    if (!build(false)) {
        component->set_global_normal_angle(previous);
        return false;
    }
    return true;
}

}  // namespace fr
