/*
 * Reads and writes a profile's vignette through handles that store a reference and no values, so
 * handles to one profile see each other's changes.
 */
#include "engine/media/post_process_profile.hpp"

#include <algorithm>
#include <cmath>

namespace fr {

FR_DEFINE_COMPONENT(PostProcessProfile) {
    type.name("PostProcessProfile");
    type.field("vignette", &PostProcessProfile::vignette_);
    type.field("vignetteActive", &PostProcessProfile::vignetteActive_);
    type.field("vignetteIntensity", &PostProcessProfile::vignetteIntensity_);
}

namespace {

float clamp_intensity(float v) {
    return std::isnan(v) ? 0.0f : std::clamp(v, 0.0f, 1.0f);
}

}  // namespace

Vignette PostProcessProfile::vignette() {
    return vignette_ ? Vignette(*this) : Vignette();
}

Vignette PostProcessProfile::add_vignette() {
    // Only the flag changes, so an override that was removed comes back with its former intensity
    // and active state.
    vignette_ = true;
    return Vignette(*this);
}

Vignette::Vignette(PostProcessProfile& profile) : profile_(profile) {}

Vignette::operator bool() const {
    // The accessors below test this first: on an empty handle reads give 0 or false and writes are
    // dropped.
    return profile_ && profile_->vignette_;
}

float Vignette::intensity() const {
    return *this ? clamp_intensity(profile_->vignetteIntensity_) : 0.0f;
}

void Vignette::set_intensity(float intensity) {
    if (*this) profile_->vignetteIntensity_ = clamp_intensity(intensity);
}

bool Vignette::active() const {
    return *this && profile_->vignetteActive_;
}

void Vignette::set_active(bool active) {
    if (*this) profile_->vignetteActive_ = active;
}

}  // namespace fr
