// Small builders for the game's service objects that many suites put in their scenes: the sound manager
// with its audio source, the ad manager with its ad units. Each sets only what the caller names, so a
// test still shows which clips and units it relies on.
#pragma once

#include <string>

#include "engine/core/engine.hpp"
#include "engine/media/audio_source.hpp"
#include "game/audio/sound_manager.hpp"
#include "game/services/ad_manager.hpp"

namespace fr::test {

// The clip of each sound (empty: none).
struct SoundClips {
    std::string Button{}, collectCash{}, collectIce{}, collectFire{}, walkOnIce{}, walkOnFire{}, tap{},
        bridgeFreeze{}, honeyIncrease{}, win{}, music{};
};

// An object `name` with an audio source and a sound manager playing `clips` on it.
inline SoundManager& add_sound_manager(Engine& engine, const std::string& name, const SoundClips& clips) {
    GameObject& object = engine.create_object(name);
    object.add_component<AudioSource>();
    SoundManager& s = object.add_component<SoundManager>();
    s.Button = clips.Button;
    s.collectCash = clips.collectCash;
    s.music = clips.music;
    s.collectIce = clips.collectIce;
    s.collectFire = clips.collectFire;
    s.walkOnIce = clips.walkOnIce;
    s.walkOnFire = clips.walkOnFire;
    s.tap = clips.tap;
    s.bridgeFreeze = clips.bridgeFreeze;
    s.honeyIncrease = clips.honeyIncrease;
    s.win = clips.win;
    return s;
}

// The Android ad units (empty: left unset); the SDK key is "key".
struct AdUnits {
    std::string Inter{}, rewarded{}, banner{}, MRec{}, IOS_Inter{};
};

// An object `name` with an ad manager for `units`.
inline AdManager& add_ad_manager(Engine& engine, const std::string& name, const AdUnits& units) {
    AdManager& ad = engine.create_object(name).add_component<AdManager>();
    ad.SdkKey = "key";
    ad.Android_Inter = units.Inter;
    ad.Android_rewarded = units.rewarded;
    ad.Android_banner = units.banner;
    ad.Android_MRec = units.MRec;
    ad.IOS_Inter = units.IOS_Inter;
    return ad;
}

}  // namespace fr::test
