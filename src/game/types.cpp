/*
 * Connects the game's component classes to the engine's type registry. register_game_types adds
 * each class in turn, and the block above it describes the fields and operations of
 * GameController. Because add<T>() is instantiated here with the concrete classes, their full
 * definitions must be visible, which is why so many headers are included. A new component
 * therefore needs both its include and its add line in this file.
 */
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
#include "game/player/runner_pose.hpp"
#include "game/player/swerve_input_system.hpp"
#include "game/player/swerve_movement.hpp"
#include "game/services/ad_manager.hpp"
#include "game/services/analytics_manager.hpp"
#include "game/audio/sound_manager.hpp"
#include "game/ui/camera_feel.hpp"
#include "game/ui/money_counter.hpp"
#include "game/ui/panel_intro.hpp"
#include "game/ui/steering_hint.hpp"
#include "game/ui/ui_manager.hpp"
#include "engine/media/virtual_camera.hpp"

namespace fr {

// The level controller's field table lives here rather than beside it: its references name the interface
// and the track builder, which sit above the controller (game/flow/level_views.hpp).
FR_DEFINE_COMPONENT(GameController) {
    // After the level generator (which fills its pool at start) and ahead of the scene's other game parts.
    type.name("GameController").order(-10);
    // The scene references are marked required() one by one. camGameplay is the exception among
    // them, so code using it should not count on the mark that camIntro carries.
    type.field("uIManager", &GameController::uIManager).required();
    type.field("levelGenerator", &GameController::levelGenerator).required();
    type.field("player", &GameController::player).required();
    type.field("ragdoll", &GameController::ragdoll).required();
    // The analytics level source reads this same member while a controller is alive, so a change
    // to its meaning also changes the level attached to analytics events.
    type.field("currentLevel", &GameController::currentLevel);
    type.field("introSmokeVFX", &GameController::introSmokeVFX).required();
    type.field("camIntro", &GameController::camIntro).required();
    type.field("camGameplay", &GameController::camGameplay);
    type.field("isGameStarted", &GameController::isGameStarted);
    type.field("isGameOver", &GameController::isGameOver);
    type.field("isGameWon", &GameController::isGameWon);
    type.field("SequenceStarted", &GameController::SequenceStarted);
    type.operation("StartGame", &GameController::StartGame);
    type.operation("NextLevel", &GameController::NextLevel);
    type.operation("StartSnowStorm", &GameController::StartSnowStorm);
    type.operation("StopSnowStorm", &GameController::StopSnowStorm);
}

// Takes the registry by reference and only adds to it, keeping no state here. The groups are for
// the reader: the calls are the same for every type, and start-up order for the controller is
// given by order() in its own table, not by its place in this list.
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
    registry.add<RunnerPose>();
    // Interface, sound, ads and analytics.
    registry.add<UIManager>();
    registry.add<SteeringHint>();
    registry.add<PanelIntro>();
    registry.add<CameraFeel>();
    registry.add<MoneyCounter>();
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
