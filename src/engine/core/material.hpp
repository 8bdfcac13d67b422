// Material: a colour and named float properties, shared between renderers until one of them writes.
//
// A material is opaque unless it says it is blended: the renderer takes an opaque material's colour
// alpha as nothing (colour tables often carry a stray alpha byte) and a blended one's as its opacity.
//
// Scene files name materials; renderers hold shared_ptr<Material>. A renderer that changes its material
// first takes a private copy (see the renderer), so shared materials stay shared.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>

namespace fr {

struct Color {
    float r = 1, g = 1, b = 1, a = 1;
    friend bool operator==(const Color&, const Color&) = default;
    // From 8-bit channels, as the game's colour tables give them.
    static Color from_bytes(int r, int g, int b, int a) { return {r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f}; }
};

class Material {
public:
    Material() = default;
    explicit Material(std::string name, Color color = {}) : name_(std::move(name)), color_(color) {}

    const std::string& name() const { return name_; }
    void set_name(std::string name) { name_ = std::move(name); }
    Color color() const { return color_; }
    void set_color(Color c) { color_ = c; }
    bool has_float(const std::string& property) const { return floats_.count(property) != 0; }
    float get_float(const std::string& property) const {
        auto it = floats_.find(property);
        return it == floats_.end() ? 0.0f : it->second;
    }
    void set_float(const std::string& property, float value) {
        floats_[property] = value;
        ++revision_;
    }
    // Changes with every float written, so a reader can keep what it read until then.
    std::uint64_t revision() const { return revision_; }
    const std::map<std::string, float>& floats() const { return floats_; }
    bool blended() const { return blended_; }
    void set_blended(bool blended) { blended_ = blended; }

    std::shared_ptr<Material> copy() const { return std::make_shared<Material>(*this); }

private:
    std::string name_;
    Color color_;
    std::map<std::string, float> floats_;
    std::uint64_t revision_ = 0;
    bool blended_ = false;
};

using MaterialRef = std::shared_ptr<Material>;

}  // namespace fr
