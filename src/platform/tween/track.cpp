/*
 * Drives values, rotations, punches and paths for the tweens, each as a TweenTrack made by a
 * factory function at the end. capture() reads the start from the target and must run before
 * apply(), which computes the value from that start each time instead of adding to the last one,
 * so frame steps gather no error. share is the progress within a pass and may overshoot 0 to 1;
 * passes shifts the result by whole passes already made, except in a punch.
 */
#include "platform/tween/track.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>
#include <string>

#include "platform/base/log.hpp"
#include "platform/core/object.hpp"
#include "platform/path/vertex_path.hpp"
#include "platform/tween/tweens.hpp"

namespace fr {
namespace {

template <class T>
class ValueTrack final : public TweenTrack {
public:
    ValueTrack(std::function<T()> get, std::function<void(T)> set, T end)
        : get_(std::move(get)), set_(std::move(set)), end_(end) {}

    void capture(Log&) override { start_ = get_(); }

    void apply(float share, double passes) override {
        // The ends are written as stored, since start + (end - start) can miss the end by a
        // rounding error.
        if (passes == 0.0) {
            if (share == 1.0f) return set_(end_);
            if (share == 0.0f) return set_(start_);
        }
        // From 10 to 30, share 0.5 gives 20 on the first pass and 40 with passes at 1; an
        // overshooting share of 1.1 gives 32.
        set_(start_ + (end_ - start_) * static_cast<float>(passes + share));
    }

private:
    std::function<T()> get_;
    std::function<void(T)> set_;
    T start_{};
    T end_;
};

class RotationTrack final : public TweenTrack {
public:
    RotationTrack(Transform& transform, bool local, glm::vec3 end, RotateMode mode)
        : transform_(&transform), local_(local), mode_(mode), end_degrees_(end), end_(euler_to_quat(end)) {}

    void capture(Log&) override {
        // Full angles are blended as degrees on each axis, so 0 to 360 makes a whole turn; as
        // quaternions those two ends are the same rotation and nothing would move.
        if (mode_ == RotateMode::FullAngle) {
            start_degrees_ = local_ ? transform_->local_euler_angles() : transform_->euler_angles();
            return;
        }
        start_ = local_ ? transform_->local_rotation() : transform_->rotation();
        glm::quat end = end_;
        if (glm::dot(start_, end) < 0.0f) end = -end;  // the same rotation, the short way round
        // For unit quaternions the conjugate is the inverse, so delta is the turn that takes start
        // to end when multiplied on the left, as apply() does.
        const glm::quat delta = glm::normalize(end * glm::conjugate(start_));
        // Rounding can push w just past 1, where acos would give NaN.
        const float w = std::clamp(delta.w, -1.0f, 1.0f);
        // A w of 0.7071 gives 2 * 0.7854 = 1.571 radians, a quarter turn; s is then 0.7071 too,
        // and dividing by it makes the axis unit length.
        angle_ = 2.0f * std::acos(w);
        const float s = std::sqrt(std::max(0.0f, 1.0f - w * w));
        // With almost no turn there is no usable axis and the division would blow up, so a
        // stand-by axis is taken and the angle set to zero below.
        axis_ = s > 1e-6f ? glm::vec3(delta.x, delta.y, delta.z) / s : glm::vec3(0, 1, 0);
        if (s <= 1e-6f) angle_ = 0.0f;
    }

    void apply(float share, double passes) override {
        const float k = static_cast<float>(passes + share);
        if (mode_ == RotateMode::FullAngle) {
            const glm::vec3 degrees = (passes == 0.0 && share == 1.0f)
                                          ? end_degrees_
                                          : start_degrees_ + (end_degrees_ - start_degrees_) * k;
            return set(euler_to_quat(degrees));
        }
        if (passes == 0.0 && share == 1.0f) return set(end_);
        // Turning about one fixed axis keeps overshooting easings on the same great circle.
        set(glm::angleAxis(angle_ * k, axis_) * start_);
    }

private:
    void set(glm::quat q) {
        if (local_) {
            transform_->set_local_rotation(q);
        } else {
            transform_->set_rotation(q);
        }
    }

    // Held by address and not owned, so the transform must outlive the track.
    Transform* transform_;
    bool local_;
    RotateMode mode_;
    glm::vec3 end_degrees_;
    glm::quat end_;
    glm::vec3 start_degrees_{0.0f};
    glm::quat start_{1, 0, 0, 0};
    glm::vec3 axis_{0, 1, 0};
    float angle_ = 0.0f;
};

class PunchTrack final : public TweenTrack {
public:
    PunchTrack(std::function<glm::vec3()> get, std::function<void(glm::vec3)> set, glm::vec3 amount,
               int vibrations, float elasticity)
        : get_(std::move(get)),
          set_(std::move(set)),
          amount_(amount),
          vibrations_(vibrations),
          elasticity_(elasticity) {}

    void capture(Log&) override { start_ = get_(); }

    void apply(float share, double) override {
        const float u = std::clamp(share, 0.0f, 1.0f);
        // Both ends write the captured start exactly, so a finished punch leaves no offset; the
        // clamp makes overshooting easings rest there too.
        if (u == 0.0f || u == 1.0f) return set_(start_);
        // With 2 vibrations, u = 0.125 is the first peak: 1 * 0.875 of the amount. At u = 0.375
        // the swing is -1, which elasticity 0.5 turns into -0.5 * 0.625 = -0.3125.
        float swing = std::sin(2.0f * std::numbers::pi_v<float> * static_cast<float>(vibrations_) * u);
        if (swing < 0.0f) swing *= elasticity_;
        set_(start_ + amount_ * (swing * (1.0f - u)));
    }

private:
    std::function<glm::vec3()> get_;
    std::function<void(glm::vec3)> set_;
    glm::vec3 amount_;
    int vibrations_;
    float elasticity_;
    glm::vec3 start_{0.0f};
};

class PathTrack final : public TweenTrack {
public:
    PathTrack(Transform& transform, std::vector<glm::vec3> points)
        : transform_(&transform), points_(std::move(points)) {}

    void capture(Log& log) override {
        start_ = transform_->position();
        if (points_.empty()) return;
        std::vector<glm::vec3> through{start_};
        for (glm::vec3 p : points_) {
            // Points on top of the last one kept are skipped, so the curve gets no zero-length
            // segments.
            if (glm::distance(p, through.back()) > 1e-6f) through.push_back(p);
        }
        if (through.size() < 2) return;  // every point is where the transform already stands
        auto built = BezierPath::through(through);
        if (!built) {
            log.warning("Tweens: path tween has no usable path (" + built.error + "); it holds still");
            // Emptying the points is what makes apply() return at once and leave the transform
            // where it is.
            points_.clear();
            return;
        }
        // Fine enough that short effect paths stay smooth; the path caps the vertex count of long ones.
        float chord = 0.0f;
        for (std::size_t i = 1; i < through.size(); ++i) chord += glm::distance(through[i - 1], through[i]);
        // A chord of 0.1 asks for 0.0005 and is raised to 0.001; long paths stop at the default
        // spacing.
        const float spacing = std::clamp(chord / 200.0f, 1e-3f, VertexPath::kDefaultSpacing);
        path_.emplace(*built.path, spacing);
    }

    void apply(float share, double passes) override {
        if (points_.empty()) return;
        if (passes == 0.0 && share == 1.0f) return transform_->set_position(points_.back());
        if (!path_) return transform_->set_position(points_.back());
        // Going by distance along the path keeps the speed even, however unevenly the points are
        // spaced.
        glm::vec3 p = path_->point_at_distance(share * path_->length(), EndOfPath::Stop);
        // Each whole pass moves the path by its start-to-end offset: from x = 0 to x = 4, the
        // second pass starts at 4, where the first ended.
        if (passes != 0.0) p += (points_.back() - start_) * static_cast<float>(passes);
        transform_->set_position(p);
    }

private:
    Transform* transform_;
    std::vector<glm::vec3> points_;
    glm::vec3 start_{0.0f};
    std::optional<VertexPath> path_;
};

}  // namespace

template <class T>
std::unique_ptr<TweenTrack> make_value_track(std::function<T()> get, std::function<void(T)> set, T end) {
    return std::make_unique<ValueTrack<T>>(std::move(get), std::move(set), end);
}

// The template's body is visible only in this file, so other files can link just the types
// instantiated here; a new value type needs its own line.
template std::unique_ptr<TweenTrack> make_value_track<float>(std::function<float()>,
                                                             std::function<void(float)>, float);
template std::unique_ptr<TweenTrack> make_value_track<glm::vec2>(std::function<glm::vec2()>,
                                                                 std::function<void(glm::vec2)>, glm::vec2);
template std::unique_ptr<TweenTrack> make_value_track<glm::vec3>(std::function<glm::vec3()>,
                                                                 std::function<void(glm::vec3)>, glm::vec3);
template std::unique_ptr<TweenTrack> make_value_track<glm::vec4>(std::function<glm::vec4()>,
                                                                 std::function<void(glm::vec4)>, glm::vec4);

std::unique_ptr<TweenTrack> make_rotation_track(Transform& transform, bool local, glm::vec3 end_degrees,
                                                RotateMode mode) {
    return std::make_unique<RotationTrack>(transform, local, end_degrees, mode);
}

std::unique_ptr<TweenTrack> make_punch_track(std::function<glm::vec3()> get,
                                             std::function<void(glm::vec3)> set, glm::vec3 amount,
                                             int vibrations, float elasticity) {
    return std::make_unique<PunchTrack>(std::move(get), std::move(set), amount, vibrations, elasticity);
}

std::unique_ptr<TweenTrack> make_path_track(Transform& transform, std::vector<glm::vec3> points) {
    return std::make_unique<PathTrack>(transform, std::move(points));
}

}  // namespace fr
