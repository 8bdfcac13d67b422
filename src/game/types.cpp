#include "game/types.hpp"

#include "fx/ambient_motion.hpp"
#include "fx/demo_title_display.hpp"
#include "fx/threshold_control.hpp"
#include "game/game_controller.hpp"
#include "game/score_manager.hpp"
#include "level/bridge_color.hpp"
#include "level/colored_road.hpp"
#include "level/level_generator.hpp"
#include "level/level_path_builder.hpp"
#include "player/character_control.hpp"
#include "player/path_follower.hpp"
#include "player/player_controller.hpp"
#include "player/swerve_input_system.hpp"
#include "player/swerve_movement.hpp"
#include "services/ad_manager.hpp"
#include "services/analytics_manager.hpp"
#include "ui/sound_manager.hpp"
#include "ui/ui_manager.hpp"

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
