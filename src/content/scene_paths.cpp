/*
 * Turns a live object into its path text and a path back into an object, by parent links upwards
 * or child names downwards. One test for the templates root decides between the "/" and "#" forms.
 * Lookups ask the engine for its roots each time and keep no state.
 */
#include "content/scene_paths.hpp"

#include <vector>

#include "engine/core/engine.hpp"

namespace fr {

namespace {

bool is_templates_root(const GameObject& o) {
    return !o.parent() && o.name() == kTemplatesRootName;
}

GameObject* find_root(const Engine& engine, std::string_view name, bool templates) {
    for (GameObject* root : engine.roots()) {
        if (root->destroy_pending()) continue;
        if (templates) {
            if (is_templates_root(*root)) return root->find_child(name);
        } else if (!is_templates_root(*root) && root->name() == name) {
            return root;
        }
    }
    return nullptr;
}

}  // namespace

std::string object_path(const GameObject& object) {
    std::vector<const GameObject*> chain;
    for (const GameObject* o = &object; o; o = o->parent()) chain.push_back(o);
    std::string out;
    auto it = chain.rbegin();
    // The chain runs from object to root, so it is read backwards: Gun under Ship gives
    // "/Ship/Gun", or "#Ship/Gun" when Ship hangs under the templates root.
    if (is_templates_root(**it)) {
        if (chain.size() == 1) return "#";
        ++it;
        out = "#" + (*it)->name();
        ++it;
    }
    for (; it != chain.rend(); ++it) out += "/" + (*it)->name();
    return out;
}

GameObject* find_by_path(const Engine& engine, std::string_view path) {
    if (path.empty() || (path[0] != '/' && path[0] != '#')) return nullptr;
    const bool templates = path[0] == '#';
    path.remove_prefix(1);
    GameObject* at = nullptr;
    bool first = true;
    while (true) {
        const std::size_t slash = path.find('/');
        // With no slash left, substr takes the whole rest: "/A/B" steps through A, then B.
        const std::string_view step = path.substr(0, slash);
        at = first ? find_root(engine, step, templates) : at->find_child(step);
        first = false;
        if (!at) return nullptr;
        if (slash == std::string_view::npos) return at;
        path.remove_prefix(slash + 1);
    }
}

}  // namespace fr
