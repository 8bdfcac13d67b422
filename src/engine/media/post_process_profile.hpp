// PostProcessProfile: a set of screen-effect overrides that several volumes share, the way renderers
// share a material. Today it holds one optional override, the vignette (darkened screen edges), with
// an intensity in 0..1 and whether it is active.
//
// Choices: a profile is a component on a scene object of its own, so scene files author it like any
// other data and volumes share it by reference; a copy of a volume keeps pointing at the same profile
// (unless the profile sits inside the copied tree). Vignette is a handle rather than a pointer: it reads
// as empty once the profile is gone, so it may be held across frames and by tweens. Intensity writes
// are clamped to 0..1 (NaN becomes 0); a raw scene value is clamped on reading.
#pragma once

#include "engine/core/reflect.hpp"

namespace fr {

class PostProcessProfile;

class Vignette {
public:
    Vignette() = default;
    explicit Vignette(PostProcessProfile& profile);

    // False once the profile is gone or its vignette override removed.
    explicit operator bool() const;
    float intensity() const;
    void set_intensity(float intensity);
    bool active() const;
    void set_active(bool active);
    PostProcessProfile* profile() const { return profile_.get(); }

private:
    Ref<PostProcessProfile> profile_;
};

class PostProcessProfile : public Component {
    FR_COMPONENT(PostProcessProfile)
public:
    bool has_vignette() const { return vignette_; }
    // Empty when the profile has no vignette override.
    Vignette vignette();
    Vignette add_vignette();  // keeps an existing override as it is
    void remove_vignette() { vignette_ = false; }

private:
    friend class Vignette;
    bool vignette_ = false;
    bool vignetteActive_ = true;
    float vignetteIntensity_ = 0.0f;
};

}  // namespace fr
