// The runner's poses as plain numbers: how far each joint turns, how high the body rides, for each thing
// the runner does (standing, running, skating on ice, hopping on fire, cheering, slumping, flailing
// and lying limp). Each pose is a pure function of its own clock, so the same time gives the same pose;
// RunnerPose blends them and puts them on the parts.
//
// Conventions: angles in degrees, distances in metres. Swings turn a limb about the body's sideways axis,
// positive forward (an arm at 180 points straight up); spreads lift it out to its own side. Index 0 is
// the left limb, 1 the right. Pitch leans the body forward, roll tips it to its right, spin turns it
// about the vertical.
#pragma once

#include <array>

namespace fr {

struct BodyPose {
    float bob = 0;    // hips raised
    float pitch = 0;  // body lean forward
    float roll = 0;   // body tipped to its right
    float spin = 0;   // body turned about the vertical
    float twist = 0;  // chest turned against the hips
    float head = 0;   // head nodded forward
    std::array<float, 2> arm_swing{}, arm_spread{};
    std::array<float, 2> leg_swing{}, leg_spread{};
    float scarf = 0;  // the scarf's tail lifted behind

    friend bool operator==(const BodyPose&, const BodyPose&) = default;
};

namespace poses {

constexpr float kStrideSeconds = 0.5f;  // one full cycle, left and right, at running speed
constexpr float kLegSwing = 38.0f;
constexpr float kArmSwing = 30.0f;
constexpr float kBob = 0.055f;

// Every channel from a to b by t (0 a, 1 b).
BodyPose mix(const BodyPose& a, const BodyPose& b, float t);

// Standing, breathing; t in seconds.
BodyPose idle(float t);
// The run cycle at `phase` (in cycles; one cycle is a left and a right step): legs swing against the
// arms, the body bobs twice a cycle.
BodyPose run(float phase);
// Gliding on ice: long slow pushes, arms out for balance.
BodyPose skate(float phase);
// Hopping on fire: high knees, arms flapping.
BodyPose hot_feet(float phase);
// The win dance: a hop with a spin, arms up; t since it began.
BodyPose cheer(float t);
// Arms up while still running to a stop.
BodyPose cheer_running(float phase, float t);
// A finale reached with too little ice: head down, arms hanging.
BodyPose slump(float t);
// Thrown off its feet: arms and legs flailing; t since the fall began.
BodyPose flail(float t);
// Come to rest after a fall.
BodyPose limp();

}  // namespace poses
}  // namespace fr
