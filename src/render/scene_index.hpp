// SceneIndex: what the renderer reads from the scene each frame, found in one pass over the live
// components instead of a search per kind (a level-50 track has thousands of components).
//
// The picks follow the platform's own rules: the main camera is the first camera tagged "MainCamera",
// else the first camera; the live virtual camera is the one of highest priority, the most recently
// enabled on ties; the volume is the enabled global one of highest priority, the first on ties; the light
// is the first one. Labels are the Text components that no canvas holds (Text on a 3D object). Choice:
// components are matched by their exact registered type (a game type derived from one of these would not be
// seen).
//
// SceneIndexer keeps the components of those kinds (in creation order) from frame to frame while none is
// added or removed, which a level does a few times a second at most, so a frame looks at a few hundred of
// them instead of every component; it gives what SceneIndex::of gives.
#pragma once

#include <cstdint>
#include <vector>

namespace fr {

class Camera;
class Canvas;
class Component;
class ComponentType;
class ContactShadow;
class Engine;
class GameObject;
class Light;
class ParticleEffect;
class PostProcessVolume;
class Renderer;
class Text;
class VirtualCamera;

struct SceneIndex {
    std::vector<Renderer*> renderers;  // mesh and skinned mesh renderers, active and enabled
    std::vector<ParticleEffect*> particles;
    std::vector<ContactShadow*> shadows;  // active and enabled
    std::vector<Canvas*> canvases;        // root canvases, in creation order
    std::vector<Text*> labels;            // Text in the world, outside every canvas
    Camera* camera = nullptr;
    VirtualCamera* live = nullptr;
    Light* light = nullptr;
    PostProcessVolume* volume = nullptr;

    static SceneIndex of(const Engine& engine);
    // From these components in creation order (any kinds; the others are passed over).
    static SceneIndex of(const std::vector<Component*>& components);

    // A component with what it is and where it sits, which never change while it lives.
    struct Entry {
        Component* component;
        const GameObject* object;
        const ComponentType* type;
    };
    static SceneIndex of_entries(const std::vector<Entry>& components);
};

class SceneIndexer {
public:
    SceneIndex index(const Engine& engine);

private:
    const Engine* engine_ = nullptr;
    std::uint64_t generation_ = ~std::uint64_t{0};
    std::vector<SceneIndex::Entry> indexed_;  // the components of the kinds an index holds
};

}  // namespace fr
