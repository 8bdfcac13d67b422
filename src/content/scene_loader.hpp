// SceneLoader: reads JSON scene files (format: data/scene/README.md) into a checked ScenePlan.
//
// All reading and checking happens here, once; a plan then builds the scene into an Engine as often as
// the scene is loaded. A bad file fails as a whole with messages naming the file, the object path and
// the field, and nothing reaches the engine. Every problem found is reported, not just the first.
// Choices: // and /* */ comments are allowed in scene files; an include may not leave the data folder;
// a component reference accepts a target whose component derives from the field's type.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "content/scene_plan.hpp"

namespace fr {

// A value, or the reasons there is none.
template <class T>
class LoadResult {
public:
    static LoadResult success(T value) {
        LoadResult r;
        r.value_ = std::move(value);
        return r;
    }
    static LoadResult failure(std::vector<std::string> errors) {
        LoadResult r;
        r.errors_ = std::move(errors);
        if (r.errors_.empty()) r.errors_.push_back("load failed");
        return r;
    }

    bool ok() const { return value_.has_value(); }
    explicit operator bool() const { return ok(); }
    const T& value() const { return *value_; }  // only when ok()
    T& value() { return *value_; }
    const std::vector<std::string>& errors() const { return errors_; }
    // The errors, one a line; empty on success.
    std::string message() const {
        std::string out;
        for (const auto& e : errors_) out += (out.empty() ? "" : "\n") + e;
        return out;
    }

private:
    std::optional<T> value_;
    std::vector<std::string> errors_;
};

class SceneLoader {
public:
    // Files are named relative to data_root, in messages too; includes may not leave it. An empty
    // data_root allows no includes.
    SceneLoader(const TypeRegistry& types, std::filesystem::path data_root);

    LoadResult<std::shared_ptr<const ScenePlan>> load_file(const std::string& file) const;
    // `name` stands for the text in messages and places it in the data folder for its includes.
    LoadResult<std::shared_ptr<const ScenePlan>> load_string(std::string_view text,
                                                             const std::string& name = "<text>") const;

private:
    const TypeRegistry& types_;
    std::filesystem::path data_root_;
};

// Test fixtures: checks the text against the engine's types and, if it is sound, builds it at once.
LoadResult<BuiltScene> load_objects_from_string(Engine& engine, std::string_view text,
                                                const std::string& name = "fixture.json",
                                                const std::filesystem::path& data_root = {});

// Reads and checks a scene file once and adds it as a scene of the engine; returns its scene index.
LoadResult<int> add_scene_file(Engine& engine, const std::filesystem::path& data_root,
                               const std::string& file);

}  // namespace fr
