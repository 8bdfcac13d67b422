#include "game/types.hpp"

#include "game/fx/ambient_motion.hpp"
#include "game/fx/demo_title_display.hpp"
#include "game/fx/threshold_control.hpp"
#include "game/flow/game_controller.hpp"
#include "game/economy/score_manager.hpp"
#include "game/level/bridge_color.hpp"
#include "game/level/colored_road.hpp"
#include "game/level/level_generator.hpp"
#include "game/level/level_path_builder.hpp"
#include "game/player/character_control.hpp"
#include "game/player/path_follower.hpp"
#include "game/player/player_controller.hpp"
#include "game/player/swerve_input_system.hpp"
#include "game/player/swerve_movement.hpp"
#include "game/services/ad_manager.hpp"
#include "game/services/analytics_manager.hpp"
#include "game/audio/sound_manager.hpp"
#include "game/ui/ui_manager.hpp"

namespace fr {

void register_game_types(TypeRegistry& registry) {
    // Flow, economy and level.
    registry.add<GameController>();
    registry.add<ScoreManager>();
    registry.add<LevelGenerator>();
    registry.add<LevelPathBuilder>();
    registry.add<BridgeColor>();
    registry.add<ColoredRoad>();
    // Movement and the character.
    registry.add<SwerveInputSystem>();
    registry.add<SwerveMovement>();
    registry.add<PathFollower>();
    registry.add<PlayerController>();
    registry.add<CharacterControl>();
    // Interface, sound, ads and analytics.
    registry.add<UIManager>();
    registry.add<SoundManager>();
    registry.add<AdManager>();
    registry.add<AnalyticsManager>();
    // Effects.
    registry.add<Statue_animation_control>();
    registry.add<Ice_animation_vertical_control>();
    registry.add<Statue_base_control>();
    registry.add<Ice_animation_control>();
    registry.add<Dissolve>();
    registry.add<HoverAnimation>();
    registry.add<RayRotateAnimation>();
    registry.add<Rotate_self>();
    registry.add<RotateCollectables>();
    registry.add<Switch_material>();
    registry.add<FireIceVFX>();
    registry.add<DemoTitleDisplay>();
}

}  // namespace fr
