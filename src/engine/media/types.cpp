/*
 * Adds the media types to the registry the caller passes in, one add per type, and keeps no state
 * of its own.
 */
#include "engine/media/types.hpp"

#include "engine/media/animator.hpp"
#include "engine/media/audio_source.hpp"
#include "engine/media/camera.hpp"
#include "engine/media/contact_shadow.hpp"
#include "engine/media/light.hpp"
#include "engine/media/mesh_renderer.hpp"
#include "engine/media/particle_effect.hpp"
#include "engine/media/post_process_profile.hpp"
#include "engine/media/post_process_volume.hpp"
#include "engine/media/skinned_mesh_renderer.hpp"
#include "engine/media/video_player.hpp"
#include "engine/media/virtual_camera.hpp"

namespace fr {

void register_media_types(TypeRegistry& registry) {
    registry.add<Animator>();
    registry.add<AudioSource>();
    registry.add<VideoPlayer>();
    // Renderer has no line of its own: it is the shared base and carries no FR_COMPONENT, so its
    // derived classes are added instead.
    registry.add<MeshRenderer>();
    registry.add<SkinnedMeshRenderer>();
    registry.add<ParticleEffect>();
    registry.add<Camera>();
    registry.add<VirtualCamera>();
    registry.add<PostProcessProfile>();
    registry.add<PostProcessVolume>();
    registry.add<Light>();
    registry.add<ContactShadow>();
}

}  // namespace fr
