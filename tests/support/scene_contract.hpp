// SceneContract: the names, tags and components that game code finds by hierarchy, checked against a
// loaded scene so that a broken scene file fails a test instead of a level.
//
// Choices: "Untagged" is always a known tag; component names must match a type's registered name exactly
// (a derived type does not stand in for its base); an optional child that is present is held to its rule.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace fr {

class Engine;

struct ChildRule {
    std::string name;                     // a direct child, by exact name
    std::vector<std::string> components;  // component types it must carry
    bool optional = false;
};

struct TemplateRule {
    std::string name;                     // a template: "#name"
    std::vector<std::string> components;  // on the template's root
    std::vector<ChildRule> children;
    std::map<std::string, int> min_tagged_children;  // tag -> at least this many direct children with it
};

struct SceneContract {
    std::vector<TemplateRule> templates;
    std::vector<std::string> named_objects;  // each exists somewhere in the scene (templates excluded)
    std::vector<std::string> known_tags;     // every object's tag, templates included; empty: not checked
};

// Every violation, one message each, in a stable order; empty when the scene keeps the contract.
std::vector<std::string> check_scene_contract(const Engine& engine, const SceneContract& contract);

}  // namespace fr
