/*
 * Gathers the positions of the waypoint objects and hands them to a path component, which does the
 * building and reports a failed build.
 */
#include "engine/path/path_builder.hpp"

#include "engine/core/engine.hpp"

namespace fr {

FR_DEFINE_COMPONENT(PathBuilder) {
    type.name("PathBuilder");
    describe_fields(type);
}

std::vector<glm::vec3> PathBuilder::waypoint_positions() const {
    std::vector<glm::vec3> points;
    points.reserve(waypoints.size());
    for (std::size_t i = 0; i < waypoints.size(); ++i) {
        if (GameObject* waypoint = waypoints[i].get()) {
            points.push_back(waypoint->transform().position());
        } else {
            // The index is the place in waypoints, not in points, which falls behind once an entry
            // is left out.
            engine().log().warning("PathBuilder on '" + game_object().name() + "': waypoint " +
                                   std::to_string(i) + " is missing and is left out");
        }
    }
    return points;
}

PathComponent* PathBuilder::target() const {
    return path ? path.get() : get_component<PathComponent>();
}

bool PathBuilder::build(bool closed) {
    PathComponent* component = target();
    if (!component) {
        engine().log().warning("PathBuilder on '" + game_object().name() +
                               "': no path component to build into");
        return false;
    }
    // Left-out waypoints can make the build fail: three entries with two missing leave one point,
    // and BezierPath::through needs two.
    return component->build_path(waypoint_positions(), closed);
}

}  // namespace fr
