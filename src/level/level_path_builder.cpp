/*
 * Drops the first waypoint, then builds the path from the rest; only a successful build gets the
 * fixed normal angle.
 */
#include "level/level_path_builder.hpp"

namespace fr {

FR_DEFINE_COMPONENT(LevelPathBuilder) {
    type.name("LevelPathBuilder");
    describe_fields(type);
}

bool LevelPathBuilder::BuildCombinedPath() {
    if (waypoints.empty()) return false;
    waypoints.erase(waypoints.begin());
    if (!build(false)) return false;
    target()->set_global_normal_angle(kNormalAngle);
    return true;
}

}  // namespace fr
