// Runs the game in-process offscreen (as the executable's window mode does) and reads back the
// screenshots it wrote, for the render tests' pixel probes.
#pragma once

#include <filesystem>
#include <functional>
#include <glm/glm.hpp>
#include <memory>
#include <string>
#include <vector>

#include "hosts/desktop/window_game.hpp"

namespace fr::test {

struct Picture {
    int width = 0, height = 0;
    std::vector<unsigned char> rgba;
    bool empty() const { return rgba.empty(); }
    glm::ivec3 at(int x, int y) const;  // clamped to the picture
    // Mean colour of a square of pixels around (x, y).
    glm::vec3 mean(int x, int y, int radius) const;
};

Picture read_png(const std::filesystem::path& file);

// A fresh folder under the system's temporary folder, removed by the destructor.
struct TempDir {
    std::filesystem::path path;
    TempDir();
    ~TempDir();
};

// The game offscreen at 720 x 1280, driven frame by frame, for probes at the interface's own places.
class OffscreenGame {
public:
    // Game options as on the command line (--seed, --autopilot, --input, --fps, ...); a fresh data folder
    // is added.
    explicit OffscreenGame(std::vector<std::string> args);
    ~OffscreenGame();
    OffscreenGame(const OffscreenGame&) = delete;
    OffscreenGame& operator=(const OffscreenGame&) = delete;
    WindowGame& game() { return *game_; }
    Engine& engine() { return game_->engine(); }

    // Runs frames until `done` holds after one (true) or `max_frames` ran (false).
    bool run_until(const std::function<bool()>& done, int max_frames);
    // The same without drawing (much faster); draw a few frames afterwards before probing.
    bool skip_until(const std::function<bool()>& done, int max_frames);
    void run(int frames);
    // The last frame drawn.
    const Picture& picture() const { return picture_; }
    // Window pixel of the point of an active interface element (found by name) at `uv` of its rectangle,
    // (0, 0) its lower-left corner; (-1, -1) when the element is not laid out.
    glm::ivec2 at(const std::string& name, glm::vec2 uv);
    // Writes the last frame as NAME.png into $FROSTRUN_SHOTS_DIR when that is set (scripts/screenshots).
    void keep(const std::string& name) const;
    // The picture's mean colour around that point.
    glm::vec3 colour_at(const std::string& name, glm::vec2 uv, int radius = 3);

private:
    TempDir data_;
    std::unique_ptr<WindowGame> game_;
    Picture picture_;
};

bool is_active(Engine& engine, const std::string& name);

// Runs frostrun's window loop offscreen with these arguments (window options and game options mixed as
// on the command line); returns the exit status and fills `output` with stdout and stderr.
int run_offscreen(const std::vector<std::string>& args, std::string& output);

}  // namespace fr::test
