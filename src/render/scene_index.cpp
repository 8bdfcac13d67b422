/*
 * Sorts live components into the lists and single picks the renderer needs. Both SceneIndex::of
 * overloads and SceneIndexer::index end in of_entries, which does all the choosing; they differ
 * only in how the entries are made. The indexer keeps its filtered entries until the engine or its
 * component generation changes, while the enabled and active state is read afresh on each call, so
 * switching an object on or off needs no rebuild.
 */
#include "render/scene_index.hpp"

#include <algorithm>

#include "engine/core/engine.hpp"
#include "engine/media/camera.hpp"
#include "engine/media/contact_shadow.hpp"
#include "engine/media/light.hpp"
#include "engine/media/mesh_renderer.hpp"
#include "engine/media/particle_effect.hpp"
#include "engine/media/post_process_volume.hpp"
#include "engine/media/skinned_mesh_renderer.hpp"
#include "engine/media/virtual_camera.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/text.hpp"

namespace fr {

namespace {

// These must be the types of_entries has branches for. One handled there but left out here would
// be found through SceneIndex::of and lost through SceneIndexer.
bool is_indexed(const ComponentType* type) {
    static const ComponentType* const types[] = {
        &MeshRenderer::static_type(),   &SkinnedMeshRenderer::static_type(),
        &ParticleEffect::static_type(), &ContactShadow::static_type(),
        &Canvas::static_type(),         &Text::static_type(),
        &Camera::static_type(),         &VirtualCamera::static_type(),
        &Light::static_type(),          &PostProcessVolume::static_type(),
    };
    return std::find(std::begin(types), std::end(types), type) != std::end(types);
}

}  // namespace

SceneIndex SceneIndex::of(const Engine& engine) {
    return of(engine.components());
}

SceneIndex SceneIndexer::index(const Engine& engine) {
    // The first call always rebuilds, since engine_ starts null. Both values are compared because
    // two engines could stand at the same generation number.
    if (&engine != engine_ || engine.components_generation() != generation_) {
        indexed_.clear();
        for (Component* c : engine.components()) {
            const ComponentType* type = &c->component_type();
            if (is_indexed(type)) indexed_.push_back({c, &c->game_object(), type});
        }
        engine_ = &engine;
        generation_ = engine.components_generation();
    }
    return SceneIndex::of_entries(indexed_);
}

SceneIndex SceneIndex::of(const std::vector<Component*>& components) {
    std::vector<Entry> entries;
    entries.reserve(components.size());
    for (Component* c : components) entries.push_back({c, &c->game_object(), &c->component_type()});
    return of_entries(entries);
}

// Relies on creation order: the first camera, the first light and the first volume on a tie are
// simply the first met. The static casts are sound because each follows an exact type match.
SceneIndex SceneIndex::of_entries(const std::vector<Entry>& components) {
    SceneIndex index;
    Camera* first_camera = nullptr;
    std::vector<Text*> texts;
    std::vector<const GameObject*> canvas_objects;
    const ComponentType* mesh = &MeshRenderer::static_type();
    const ComponentType* skinned = &SkinnedMeshRenderer::static_type();
    // The components and their objects lie all over the heap: the loop asks for them a few steps ahead.
    constexpr std::size_t kAhead = 6;
    for (std::size_t i = 0; i < components.size(); ++i) {
        if (i + kAhead < components.size()) {
            __builtin_prefetch(components[i + kAhead].component);
            __builtin_prefetch(components[i + kAhead].object);
        }
        Component* c = components[i].component;
        const ComponentType* type = components[i].type;
        if (!c->enabled() || !components[i].object->active_in_hierarchy()) continue;
        if (type == mesh || type == skinned) {
            index.renderers.push_back(static_cast<Renderer*>(c));
        } else if (type == &ParticleEffect::static_type()) {
            index.particles.push_back(static_cast<ParticleEffect*>(c));
        } else if (type == &ContactShadow::static_type()) {
            index.shadows.push_back(static_cast<ContactShadow*>(c));
        } else if (type == &Canvas::static_type()) {
            auto* canvas = static_cast<Canvas*>(c);
            // Nested canvases are remembered too, though only roots are listed for drawing: a text
            // under either kind belongs to the interface.
            canvas_objects.push_back(&canvas->game_object());
            if (canvas->is_root()) index.canvases.push_back(canvas);
        } else if (type == &Text::static_type()) {
            texts.push_back(static_cast<Text*>(c));
        } else if (type == &Camera::static_type()) {
            auto* camera = static_cast<Camera*>(c);
            if (!first_camera) first_camera = camera;
            if (!index.camera && camera->game_object().compare_tag(Camera::kMainCameraTag))
                index.camera = camera;
        } else if (type == &VirtualCamera::static_type()) {
            auto* v = static_cast<VirtualCamera*>(c);
            // With priorities 10, 20, 20 and activation serials 5, 3, 7 the third camera wins: the
            // priority decides first, then the later serial.
            if (!index.live || v->priority > index.live->priority ||
                (v->priority == index.live->priority &&
                 v->activation_serial() > index.live->activation_serial()))
                index.live = v;
        } else if (type == &Light::static_type()) {
            if (!index.light) index.light = static_cast<Light*>(c);
        } else if (type == &PostProcessVolume::static_type()) {
            auto* v = static_cast<PostProcessVolume*>(c);
            // The strict comparison keeps the earlier volume when priorities are equal.
            if (v->isGlobal && (!index.volume || v->priority > index.volume->priority)) index.volume = v;
        }
    }
    // Settled only after the loop, because a tagged camera may come later than an untagged one.
    if (!index.camera) index.camera = first_camera;
    // Most texts are the interface's: a walk up to one of the live canvases settles them cheaply; the
    // rest are asked the full question (a switched-off canvas still holds its texts).
    for (Text* text : texts) {
        // Walks from the text's own object upward, so a canvas on the same object counts as well.
        bool under_canvas = false;
        for (const GameObject* o = &text->game_object(); o && !under_canvas; o = o->parent()) {
            under_canvas = std::find(canvas_objects.begin(), canvas_objects.end(), o) != canvas_objects.end();
        }
        if (!under_canvas && !text->get_component_in_parent<Canvas>()) index.labels.push_back(text);
    }
    return index;
}

}  // namespace fr
