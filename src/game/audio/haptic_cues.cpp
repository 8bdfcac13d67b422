/*
 * Maps each game cue to a vibration pattern and hands it to the haptics service; the switch has no
 * default, so a value outside the enum vibrates nothing.
 */
#include "game/audio/haptic_cues.hpp"

#include "engine/media/haptics.hpp"

namespace fr {

void play_haptic(Engine& engine, HapticCue cue) {
    HapticsService& haptics = engine.service<HapticsService>();
    switch (cue) {
        case HapticCue::Pickup:
            haptics.vibrate({12});
            break;
        case HapticCue::Hit:
            haptics.vibrate({35});
            break;
        case HapticCue::FinaleTap:
            haptics.vibrate({8});
            break;
        case HapticCue::Win:
            haptics.vibrate({20, 70, 20});
            break;
    }
}

}  // namespace fr
