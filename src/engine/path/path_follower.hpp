// PathFollowerBase: moves its object along a path component's path.
//
// At start it listens for new paths on the referenced path component and then picks up at the distance
// along the new path closest to where the object stands. Each frame update() advances distanceTravelled
// by speed x the frame's duration and puts the object on the path, facing along it; a game type overrides
// update() with its own step and lists the inherited fields with describe_fields(). endOfPath is stored
// as a number in scene files (0 Loop, 1 Reverse, 2 Stop); Stop is the default so an object never jumps
// back to the start.
#pragma once

#include "engine/core/reflect.hpp"
#include "engine/path/path_component.hpp"

namespace fr {

class PathFollowerBase : public Component {
    FR_COMPONENT(PathFollowerBase)
public:
    Ref<PathComponent> path;
    EndOfPath endOfPath = EndOfPath::Stop;
    float speed = 5.0f;
    float distanceTravelled = 0.0f;

    void start() override;
    void update() override;
    void on_destroy() override;

    // distanceTravelled becomes the distance along the path closest to the object's world position.
    virtual void on_path_changed();

    template <class T>
    static void describe_fields(TypeBuilder<T>& type) {
        type.field("path", &PathFollowerBase::path);
        type.field("endOfPath", &PathFollowerBase::endOfPath);
        type.field("speed", &PathFollowerBase::speed);
        type.field("distanceTravelled", &PathFollowerBase::distanceTravelled);
    }

private:
    Ref<PathComponent> listened_;
    PathComponent::ListenerId listener_ = 0;
};

}  // namespace fr
