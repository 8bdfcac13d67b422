/*
 * Describes the player's four settings by name; the playback request, requested_, is not among
 * them.
 */
#include "engine/media/video_player.hpp"

namespace fr {

FR_DEFINE_COMPONENT(VideoPlayer) {
    type.name("VideoPlayer");
    type.field("clip", &VideoPlayer::clip);
    type.field("url", &VideoPlayer::url);
    type.field("playOnAwake", &VideoPlayer::playOnAwake);
    type.field("isLooping", &VideoPlayer::isLooping);
}

}  // namespace fr
