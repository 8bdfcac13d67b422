/*
 * Compares a loaded scene with a list of expectations and collects a message for each mismatch
 * instead of stopping at the first. Templates are checked first, each with its components, direct
 * children and tag counts; then the named objects are searched for, and last the tags of the whole
 * hierarchy. The helpers append to the same list, so messages follow the contract's order and then
 * the scene's.
 */
#include "support/scene_contract.hpp"

#include <algorithm>

#include "content/scene_paths.hpp"
#include "engine/core/engine.hpp"

namespace fr {

namespace {

std::string in_quotes(const std::string& s) {
    return "\"" + s + "\"";
}

// A component already marked for destruction counts as absent, though it is still in the object's
// list.
bool has_component(const GameObject& o, const std::string& type) {
    return std::any_of(o.components().begin(), o.components().end(),
                       [&](const std::unique_ptr<Component>& c) {
                           return !c->destroy_pending() && c->component_type().name() == type;
                       });
}

void check_components(const GameObject& o, const std::vector<std::string>& types,
                      std::vector<std::string>& out) {
    for (const auto& type : types) {
        if (!has_component(o, type)) out.push_back("object " + object_path(o) + " lacks component " + type);
    }
}

// Visits the object before its children, depth first, and cannot be stopped early by the visitor.
template <class Visit>
void walk(const GameObject& o, const Visit& visit) {
    visit(o);
    for (const GameObject* child : o.children()) walk(*child, visit);
}

// Both tests matter: an object of that name deeper in the scene is ordinary content and is
// searched like the rest.
bool is_templates_root(const GameObject& o) {
    return !o.parent() && o.name() == kTemplatesRootName;
}

}  // namespace

std::vector<std::string> check_scene_contract(const Engine& engine, const SceneContract& contract) {
    std::vector<std::string> out;
    for (const TemplateRule& rule : contract.templates) {
        const GameObject* t = find_by_path(engine, "#" + rule.name);
        if (!t) {
            out.push_back("template #" + rule.name + " is missing");
            // A missing template yields this one message, not a further one for each of its rules.
            continue;
        }
        check_components(*t, rule.components, out);
        for (const ChildRule& child_rule : rule.children) {
            const GameObject* child = t->find_child(child_rule.name);
            if (!child) {
                if (!child_rule.optional)
                    out.push_back("object " + object_path(*t) + " lacks direct child " +
                                  in_quotes(child_rule.name));
                continue;
            }
            check_components(*child, child_rule.components, out);
        }
        for (const auto& tagged : rule.min_tagged_children) {
            const std::string& tag = tagged.first;
            const auto minimum = tagged.second;
            // Only direct children count: with a minimum of 2, one tagged child and one tagged
            // grandchild give n = 1 and a message.
            const auto n = std::count_if(t->children().begin(), t->children().end(),
                                         [&](const GameObject* c) { return c->compare_tag(tag); });
            if (n < minimum) {
                out.push_back("object " + object_path(*t) + " has " + std::to_string(n) +
                              " direct children tagged " + in_quotes(tag) + ", needs at least " +
                              std::to_string(minimum));
            }
        }
    }

    const auto roots = engine.roots();
    for (const auto& name : contract.named_objects) {
        bool found = false;
        for (const GameObject* root : roots) {
            // A template bearing the wanted name must not satisfy the rule, since the scene itself
            // may still lack the object.
            if (is_templates_root(*root)) continue;
            // The flag is or-ed, so a later object with another name cannot undo a match.
            walk(*root, [&](const GameObject& o) { found = found || o.name() == name; });
        }
        if (!found) out.push_back("no object named " + in_quotes(name) + " in the scene");
    }

    if (!contract.known_tags.empty()) {
        const auto& known = contract.known_tags;
        for (const GameObject* root : roots) {
            // Unlike the name search, this walk does not skip the templates root.
            walk(*root, [&](const GameObject& o) {
                if (o.tag() != "Untagged" && std::find(known.begin(), known.end(), o.tag()) == known.end())
                    out.push_back("unknown tag " + in_quotes(o.tag()) + " on object " + object_path(o));
            });
        }
    }
    return out;
}

}  // namespace fr
