// Runs the game in-process offscreen (as the executable's window mode does) and reads back the
// screenshots it wrote, for the render tests' pixel probes.
#pragma once

#include <filesystem>
#include <glm/glm.hpp>
#include <string>
#include <vector>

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

// Runs frostrun's window loop offscreen with these arguments (window options and game options mixed as
// on the command line); returns the exit status and fills `output` with stdout and stderr.
int run_offscreen(const std::vector<std::string>& args, std::string& output);

}  // namespace fr::test
