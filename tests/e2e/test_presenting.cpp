// The real game played in-process with and without anyone looking (Engine::presenting): what only feeds a
// picture is skipped headless, and nothing the game does may notice. Frame by frame the runner, the fallen
// body, the log, the autopilot's input and the saves must be the same bits.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "autopilot/autopilot.hpp"
#include "engine/input/script.hpp"
#include "game/flow/game_controller.hpp"
#include "session/session.hpp"

namespace fr {
namespace {

constexpr int kFps = 30;

struct Played {
    std::vector<float> poses;  // runner and ragdoll positions and turns, every frame
    std::string log;
    std::string input;
    PrefsMap saved;
    bool won = false, lost = false;  // some level was
};

void add_pose(std::vector<float>& out, const Ref<GameObject>& object) {
    if (!object) {
        out.push_back(-1.0f);
        return;
    }
    const glm::vec3 p = object->transform().position();
    const glm::quat q = object->transform().rotation();
    out.insert(out.end(), {p.x, p.y, p.z, q.w, q.x, q.y, q.z});
}

Played play(bool presenting, bool steer, int frames) {
    Played played;
    MemoryPrefsBackend* prefs = nullptr;
    SessionHooks hooks;
    hooks.make_prefs = [&](Log&) {
        auto backend = std::make_unique<MemoryPrefsBackend>(PrefsMap{{"Last_Level", 50}});
        prefs = backend.get();
        return backend;
    };
    hooks.analytics_dir = testing::TempDir();
    hooks.keep_log = true;
    hooks.presenting = presenting;
    Options options;
    options.autopilot = true;
    Session session(options, 21, std::move(hooks));
    Engine& engine = session.engine();
    engine.log().set_echo(false);
    AutopilotSettings settings;
    settings.frame_seconds = 1.0f / kFps;
    settings.steer = steer;
    Autopilot pilot(engine, settings);
    engine.set_input_source(&pilot);
    InputRecorder recorder;
    engine.set_input_observer([&](const InputEvent& e) { recorder.add(e); });
    EXPECT_TRUE(session.load_first_scene());
    for (int frame = 0; frame < frames; ++frame) {
        session.frame(1.0f / kFps);
        const GameController* gc = GameController::Instance.get();
        add_pose(played.poses, gc ? gc->player : Ref<GameObject>{});
        add_pose(played.poses, gc ? gc->ragdoll : Ref<GameObject>{});
        played.won |= gc && gc->isGameWon;
        played.lost |= gc && gc->isGameOver;
    }
    for (const LogLine& line : engine.log().lines())
        played.log += std::to_string(line.frame) + " " + line.text + "\n";
    played.input = recorder.text();
    engine.prefs().save_now();
    played.saved = prefs->stored();
    return played;
}

TEST(Presenting, HeadlessPlaysTheSameRunBitForBit) {
    // Steering wins levels (bursts, the finale, the wheel); without it the runner hits things and falls.
    for (const bool steer : {true, false}) {
        SCOPED_TRACE(steer ? "steering" : "not steering");
        const Played seen = play(true, steer, 150 * kFps);
        const Played unseen = play(false, steer, 150 * kFps);
        ASSERT_EQ(seen.poses.size(), unseen.poses.size());
        EXPECT_EQ(std::memcmp(seen.poses.data(), unseen.poses.data(), seen.poses.size() * sizeof(float)), 0);
        EXPECT_EQ(seen.log, unseen.log);
        EXPECT_EQ(seen.input, unseen.input);
        EXPECT_EQ(seen.saved, unseen.saved);
        EXPECT_TRUE(steer ? seen.won : seen.lost);
    }
}

}  // namespace
}  // namespace fr
