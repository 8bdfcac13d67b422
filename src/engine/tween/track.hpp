// TweenTrack: what one tween moves, and how, apart from its timing (which the Tweens service owns).
//
// A track reads its start value once, when its tween starts, and from then on sets the value for an
// eased share of the way. `passes` is the number of whole passes already made for incremental loops
// (0 otherwise): the value then runs on past the end by that many start-to-end distances. At share 1
// with no passes a track sets exactly its end value, at share 0 exactly its start value.
#pragma once

#include <functional>
#include <glm/glm.hpp>
#include <memory>
#include <vector>

namespace fr {

class Log;
class Transform;
enum class RotateMode;

class TweenTrack {
public:
    virtual ~TweenTrack() = default;
    virtual void capture(Log& log) = 0;
    virtual void apply(float share, double passes) = 0;
};

// Made for float, glm::vec2, glm::vec3 and glm::vec4.
template <class T>
std::unique_ptr<TweenTrack> make_value_track(std::function<T()> get, std::function<void(T)> set, T end);

std::unique_ptr<TweenTrack> make_rotation_track(Transform& transform, bool local, glm::vec3 end_degrees,
                                                RotateMode mode);

// vibrations >= 1, elasticity in 0..1 (the caller checks).
std::unique_ptr<TweenTrack> make_punch_track(std::function<glm::vec3()> get,
                                             std::function<void(glm::vec3)> set, glm::vec3 amount,
                                             int vibrations, float elasticity);

std::unique_ptr<TweenTrack> make_path_track(Transform& transform, std::vector<glm::vec3> points);

}  // namespace fr
