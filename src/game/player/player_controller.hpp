// PlayerController: a self-contained runner controller that moves by its rigid body instead of along a
// path. From the first press on it drives the body forward every frame, eases it sideways toward the
// point under the pointer while the pointer is held, keeps it within the lane, and re-tags itself when it
// passes the colour changers.
//
// The axes, settled as one consistent controller: forward is world +x (the velocity is replaced by
// forwardSpeed along +x, vertical part included); the sideways axis is world z, eased toward the z of
// the pointer ray's hit point; after the other steps world z is clamped to kMinSide ... kMaxSide every
// frame. Forward travel is therefore never stopped by the clamp.
//
// Choices: a missing rigid body or main camera is reported once and the step that needs it skipped.
#pragma once

#include <set>
#include <string>

#include "engine/core/reflect.hpp"

namespace fr {

class Rigidbody;

class PlayerController : public Component {
    FR_COMPONENT(PlayerController)
public:
    static constexpr float kMinSide = 0.02f;
    static constexpr float kMaxSide = 2.2f;
    static constexpr float kRayLength = 100.0f;

    float forwardSpeed = 0.0f;
    Ref<Rigidbody> playerRb;
    bool isPlaying = false;
    LayerMask layer;
    float sideLerpSpeed = 0.0f;

    void start() override;
    void update() override;
    void on_trigger_enter(Collider& other) override;

private:
    void MoveForward();
    void MoveSideways();
    void ReportOnce(const std::string& what);

    std::set<std::string> reported_;
};

}  // namespace fr
