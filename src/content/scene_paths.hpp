// Object paths as scene files write them, for references, messages and tests.
//
// "/Root/Child" walks down from the scene's root objects, "#Template/Child" from the templates, which live
// under one inactive root named "__templates". A step picks the first direct child of that exact name.
#pragma once

#include <string>
#include <string_view>

namespace fr {

class Engine;
class GameObject;

inline constexpr std::string_view kTemplatesRootName = "__templates";

// The path of a live object: "#Name/..." below the templates root, else "/Root/...".
std::string object_path(const GameObject& object);

// The object at an absolute ("/...") or template ("#...") path, or nullptr.
GameObject* find_by_path(const Engine& engine, std::string_view path);

}  // namespace fr
