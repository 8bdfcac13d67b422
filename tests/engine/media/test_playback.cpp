/*
 * Checks when effects and videos count as playing, and that the media components can be created by
 * name. Both players start on activation without an explicit play call; an effect that does not
 * loop ends after its duration, and a video waits until it has a clip.
 */
#include <gtest/gtest.h>

#include "engine/core/engine.hpp"
#include "engine/media/particle_effect.hpp"
#include "engine/media/types.hpp"
#include "engine/media/video_player.hpp"

namespace fr {
namespace {

TEST(ParticleEffect, PlaysWhileItsObjectIsActiveAndAOneOffEndsByItself) {
    Engine engine;
    engine.log().set_echo(false);
    auto& storm = engine.create_object("snow");
    auto& snow = storm.add_component<ParticleEffect>();
    snow.kind = "snow";
    EXPECT_TRUE(snow.is_playing());
    storm.set_active(false);
    EXPECT_FALSE(snow.is_playing());
    storm.set_active(true);
    EXPECT_TRUE(snow.is_playing());
    // One play from being added, one from the object's return.
    EXPECT_EQ(snow.play_count(), 2);

    auto& burst = engine.create_object("confetti").add_component<ParticleEffect>();
    burst.loop = false;
    burst.duration = 0.1f;
    // 0.06 s is inside the 0.1 s duration; the second frame brings it to 0.12 s, past the end.
    engine.frame(0.06f);
    EXPECT_TRUE(burst.is_playing());
    engine.frame(0.06f);
    EXPECT_FALSE(burst.is_playing());
    EXPECT_TRUE(snow.is_playing());
}

TEST(VideoPlayer, PlaysTheClipChosenAfterItWasAskedToPlay) {
    Engine engine;
    engine.log().set_echo(false);
    auto& player = engine.create_object("promo").add_component<VideoPlayer>();
    EXPECT_FALSE(player.is_playing());  // asked on enable, but nothing to show yet
    player.clip = "promo2";
    EXPECT_TRUE(player.is_playing());
    EXPECT_EQ(player.source(), "promo2");
    player.set_enabled(false);
    // Enabling asks it to play again, so stop() has something to stop.
    player.set_enabled(true);
    player.stop();
    EXPECT_FALSE(player.is_playing());
}

TEST(MediaTypes, EveryStandInIsKnownByName) {
    TypeRegistry registry;
    register_media_types(registry);
    for (const char* name :
         {"Animator", "AudioSource", "VideoPlayer", "MeshRenderer", "SkinnedMeshRenderer", "ParticleEffect",
          "Camera", "VirtualCamera", "PostProcessProfile", "PostProcessVolume", "Light"}) {
        const ComponentType* type = registry.find(name);
        ASSERT_NE(type, nullptr) << name;
        // Being listed is not enough: the entry must also build a component.
        EXPECT_NE(type->create(), nullptr) << name;
    }
}

}  // namespace
}  // namespace fr
