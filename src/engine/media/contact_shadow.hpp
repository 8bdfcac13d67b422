// ContactShadow: asks the renderer for a soft dark blob on the floor under its object, so what stands on
// the deck (the runner, coins, pickups, obstacles) reads as touching it rather than floating.
//
// Where the floor is: by default `height` below the object's origin (a coin hovering 0.8 above the deck
// says 0.8), which costs nothing and suits things that never leave their place. Code that moves an object
// off its feet (a body thrown by physics) sets the floor's world height itself, or says there is none.
// The blob fades as the object rises above its floor and is not drawn once it has sunk below it.
#pragma once

#include "engine/core/reflect.hpp"

namespace fr {

class ContactShadow : public Component {
    FR_COMPONENT(ContactShadow)
public:
    static constexpr float kFadeHeight = 1.5f;  // above its floor by this much, the blob is gone

    float radius = 0.4f;    // of the blob on the floor, world units
    float height = 0.0f;    // the floor lies this far below the origin unless set_floor() says otherwise
    float opacity = 0.35f;  // of the blob's middle

    // A floor at this world height, whatever the object's own height.
    void set_floor(float world_y) {
        mode_ = Mode::At;
        floor_y_ = world_y;
    }
    // No floor under the object (it fell off the deck): no blob.
    void clear_floor() { mode_ = Mode::None; }
    // Back to `height` below the origin.
    void follow_object() { mode_ = Mode::Below; }

    // The blob as the renderer draws it: false when there is none.
    struct Blob {
        glm::vec3 centre{0.0f};  // on the floor
        float radius = 0;
        float opacity = 0;
    };
    bool blob(Blob& out) const;

private:
    enum class Mode { Below, At, None };
    Mode mode_ = Mode::Below;
    float floor_y_ = 0.0f;
};

}  // namespace fr
