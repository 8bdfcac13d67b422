// ScenePlan: a scene file after reading and checking, ready to build into an Engine any number of times.
//
// The loader has already followed the includes, converted every field value to its field's type and
// turned every reference path into an object of the plan, so building cannot fail and reads no file: a
// scene reload rebuilds everything from this in memory. Objects are kept parents first (depth first, in
// file order); the templates hang under one inactive root so they never awake, update, render or collide.
// Each build makes fresh materials, so changes a run made to a shared material do not outlive the scene.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "engine/core/engine.hpp"

namespace fr {

// What one build made.
struct BuiltScene {
    std::vector<Ref<GameObject>> roots;  // the scene's root objects, in file order
    Ref<GameObject> templates;           // the inactive templates root; empty when the file has none
    std::map<std::string, MaterialRef> materials;  // materials and profiles by name
};

class ScenePlan {
public:
    struct MaterialSpec {
        std::string name;
        Color color;
        std::map<std::string, float> floats;
        bool blended = false;
    };
    // Plan objects a reference field points at, one per entry; -1 leaves that entry empty.
    struct Targets {
        std::vector<int> objects;
    };
    // Indices into `materials`, one per entry; -1 leaves that entry empty.
    struct MaterialPicks {
        std::vector<int> materials;
    };
    using Value = std::variant<bool, int, float, double, std::string, glm::vec2, glm::vec3, glm::vec4,
                               glm::quat, Color, LayerMask, std::vector<std::string>, std::vector<float>,
                               std::vector<int>, Targets, MaterialPicks>;
    struct FieldSpec {
        const FieldInfo* field = nullptr;
        Value value;
    };
    struct ComponentSpec {
        const ComponentType* type = nullptr;
        bool enabled = true;
        std::vector<FieldSpec> fields;
    };
    struct ObjectSpec {
        std::string name;
        std::string tag = "Untagged";
        int layer = 0;
        bool active = true;
        glm::vec3 position{0.0f};
        glm::quat rotation{1, 0, 0, 0};
        glm::vec3 scale{1.0f};
        int parent = -1;  // index in `objects`, -1 for a root
        std::vector<ComponentSpec> components;
    };

    std::vector<ObjectSpec> objects;
    std::vector<MaterialSpec> materials;
    int templates_root = -1;  // index of the "__templates" object, -1 without templates

    // Builds every object inside one batch: all fields and references are set before any awake runs.
    BuiltScene build(Engine& engine) const;
};

// For Engine::add_scene: each load of that scene builds the plan afresh.
SceneBuilder scene_builder(std::shared_ptr<const ScenePlan> plan);

}  // namespace fr
