// SafeArea: marks an element of a root canvas that lays out in the canvas's safe rectangle, the part of
// the screen that the safe insets (a phone's notch, the ad banner's band) leave free, rather than in the
// whole canvas.
//
// Full-screen backdrops leave it off so they still cover the whole screen; the controls and captions a
// player must see or reach sit in elements that carry it. It has no fields: the insets come from the
// event system (EventSystem::set_safe_insets). On an element that is not a child of a root canvas it
// does nothing.
#pragma once

#include "engine/core/component.hpp"

namespace fr {

class SafeArea : public Component {
    FR_COMPONENT(SafeArea)
};

}  // namespace fr
