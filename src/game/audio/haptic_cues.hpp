// The game's haptic cues: short pulses on ice and fire pickups, hits and falls, each finale tap and a
// double pulse at the finish (coins get none: they come too often). They go through the engine's haptics
// service, which drops them while the vibration switch is off and where the host cannot vibrate.
#pragma once

namespace fr {

class Engine;

enum class HapticCue { Pickup, Hit, FinaleTap, Win };

void play_haptic(Engine& engine, HapticCue cue);

}  // namespace fr
