// LevelPathBuilder: the scene's one path builder for the level path. The level generator appends each
// piece's path points to `waypoints` and then asks for the combined path.
//
// The combined path leaves out the first waypoint, runs open through the rest in full 3D and is turned
// so that its normals point up (global normal angle 90). The scene's own list is empty, so the point left
// out is the start piece's (Track1's) first "Path" point, and the path begins at its second. The path
// goes into the builder's `path` reference, else into the path component on the builder's own object.
#pragma once

#include "engine/path/path_builder.hpp"

namespace fr {

class LevelPathBuilder : public PathBuilder {
    FR_COMPONENT(LevelPathBuilder)
public:
    static constexpr float kNormalAngle = 90.0f;

    // Nothing happens without waypoints. Returns whether a new path was set.
    bool BuildCombinedPath();
};

}  // namespace fr
