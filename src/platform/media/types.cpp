/*
 * Adds the media component and profile types, from animators and audio to cameras, post-processing
 * and lights, to the registry the caller passes in.
 */
#include "platform/media/types.hpp"

#include "platform/media/animator.hpp"
#include "platform/media/audio_source.hpp"
#include "platform/media/camera.hpp"
#include "platform/media/light.hpp"
#include "platform/media/mesh_renderer.hpp"
#include "platform/media/particle_effect.hpp"
#include "platform/media/post_process_profile.hpp"
#include "platform/media/post_process_volume.hpp"
#include "platform/media/skinned_mesh_renderer.hpp"
#include "platform/media/video_player.hpp"
#include "platform/media/virtual_camera.hpp"

namespace fr {

// A new media type needs its header included above as well as a line here, since add() takes the
// type as its template argument.
void register_media_types(TypeRegistry& registry) {
    registry.add<Animator>();
    registry.add<AudioSource>();
    registry.add<VideoPlayer>();
    registry.add<MeshRenderer>();
    registry.add<SkinnedMeshRenderer>();
    registry.add<ParticleEffect>();
    registry.add<Camera>();
    registry.add<VirtualCamera>();
    registry.add<PostProcessProfile>();
    registry.add<PostProcessVolume>();
    registry.add<Light>();
}

}  // namespace fr
