// VideoPlayer: plays one video, named by a clip handle or, when no clip is set, by a URL. The renderer
// shows what is_playing() and source() say.
//
// Choices: play() asks for playback; the player counts as playing while it is asked to, is enabled and
// active, and has a clip or a URL, so a player told to play on enable before the scene picks its clip
// starts showing that clip as soon as it is set. Changing the clip while playing switches to it.
// Disabling the player or deactivating its object stops it; playOnAwake asks again on enable.
#pragma once

#include <string>

#include "engine/core/reflect.hpp"

namespace fr {

class VideoPlayer : public Component {
    FR_COMPONENT(VideoPlayer)
public:
    std::string clip;
    std::string url;
    bool playOnAwake = true;
    bool isLooping = false;

    void play() { requested_ = true; }
    void stop() { requested_ = false; }
    bool is_playing() const { return requested_ && is_active_and_enabled() && !source().empty(); }
    // The clip if one is set, else the URL.
    const std::string& source() const { return clip.empty() ? url : clip; }

    void on_enable() override {
        if (playOnAwake) play();
    }
    void on_disable() override { stop(); }

private:
    bool requested_ = false;
};

}  // namespace fr
