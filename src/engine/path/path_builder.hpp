// PathBuilder: builds a path component's path through a list of waypoint objects.
//
// Choices made here: waypoints that have been destroyed are skipped with a warning; without a path
// reference the builder uses the path component on its own object. A game type that extends the builder
// lists the inherited fields with describe_fields().
#pragma once

#include <vector>

#include "engine/core/reflect.hpp"
#include "engine/path/path_component.hpp"

namespace fr {

class PathBuilder : public Component {
    FR_COMPONENT(PathBuilder)
public:
    std::vector<Ref<GameObject>> waypoints;
    Ref<PathComponent> path;

    // World positions of the live waypoints, in list order.
    std::vector<glm::vec3> waypoint_positions() const;
    // Builds the target's path through the waypoints; false (nothing changed) when there is no target
    // or the waypoints make no path.
    bool build(bool closed = false);
    // The path reference, else the path component on this object.
    PathComponent* target() const;

    template <class T>
    static void describe_fields(TypeBuilder<T>& type) {
        type.field("waypoints", &PathBuilder::waypoints);
        type.field("path", &PathBuilder::path);
    }
};

}  // namespace fr
