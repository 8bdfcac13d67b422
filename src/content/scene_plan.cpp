/*
 * Builds a checked plan into an engine in passes: materials, then objects, then components with
 * their plain fields, and references last. The plan links everything by index, and the vectors
 * `mats` and `made` translate those indices into what this build created. References wait until
 * the end because one may point at an object or component that comes later in the plan. Everything
 * after the materials runs between begin_batch and end_batch.
 */
#include "content/scene_plan.hpp"

namespace fr {

namespace {

// T must be the exact alternative held in the variant: std::get throws on another type, and the
// cast of the field's address checks nothing.
template <class T>
void store(const FieldInfo& f, Component& c, const ScenePlan::Value& v) {
    *static_cast<T*>(f.address(c)) = std::get<T>(v);
}

// The field's kind picks the variant alternative to store. Reference kinds are left to set_refs,
// so a new kind needs a case here or its value does not reach the component.
void set_value(const FieldInfo& f, Component& c, const ScenePlan::Value& v,
               const std::vector<MaterialRef>& mats) {
    auto material = [&](int i) { return i < 0 ? MaterialRef{} : mats[static_cast<std::size_t>(i)]; };
    switch (f.kind) {
        case FieldKind::Bool:
            store<bool>(f, c, v);
            break;
        case FieldKind::Int:
            store<int>(f, c, v);
            break;
        case FieldKind::Float:
            store<float>(f, c, v);
            break;
        case FieldKind::Double:
            store<double>(f, c, v);
            break;
        case FieldKind::String:
            store<std::string>(f, c, v);
            break;
        case FieldKind::Vec2:
            store<glm::vec2>(f, c, v);
            break;
        case FieldKind::Vec3:
            store<glm::vec3>(f, c, v);
            break;
        case FieldKind::Vec4:
            store<glm::vec4>(f, c, v);
            break;
        case FieldKind::Quat:
            store<glm::quat>(f, c, v);
            break;
        case FieldKind::Color:
            store<Color>(f, c, v);
            break;
        case FieldKind::LayerMask:
            store<LayerMask>(f, c, v);
            break;
        case FieldKind::StringList:
            store<std::vector<std::string>>(f, c, v);
            break;
        case FieldKind::FloatList:
            store<std::vector<float>>(f, c, v);
            break;
        case FieldKind::IntList:
            store<std::vector<int>>(f, c, v);
            break;
        // A single material reads entry 0, so its picks must hold one entry even when that is -1
        // for empty.
        case FieldKind::Material:
            *static_cast<MaterialRef*>(f.address(c)) =
                material(std::get<ScenePlan::MaterialPicks>(v).materials[0]);
            break;
        case FieldKind::MaterialList: {
            auto& list = *static_cast<std::vector<MaterialRef>*>(f.address(c));
            const auto& picks = std::get<ScenePlan::MaterialPicks>(v).materials;
            // Replaces whatever the list held before; a pick of -1 still takes a slot, so {2, -1}
            // gives two entries, the second empty.
            list.clear();
            list.reserve(picks.size());
            for (int i : picks) list.push_back(material(i));
            break;
        }
        case FieldKind::ObjectRef:
        case FieldKind::ComponentRef:
        case FieldKind::RefList:
            break;  // once every object exists
    }
}

std::shared_ptr<LifeToken> target_token(const FieldInfo& f, int index, const std::vector<GameObject*>& made) {
    if (index < 0) return {};
    GameObject& o = *made[static_cast<std::size_t>(index)];
    if (!f.targets_component) return o.life_token();
    Component* c = f.pick(o);  // the loader checked that the object has one
    return c ? c->life_token() : nullptr;
}

void set_refs(const FieldInfo& f, Component& c, const ScenePlan::Targets& t,
              const std::vector<GameObject*>& made) {
    if (f.kind == FieldKind::RefList) {
        // One slot for each target, -1 included, so positions match the plan's entries.
        f.resize(c, t.objects.size());
        for (std::size_t i = 0; i < t.objects.size(); ++i)
            f.item(c, i).set_token(target_token(f, t.objects[i], made));
    } else {
        auto token = target_token(f, t.objects[0], made);
        f.for_each_ref(c, [&](RefBase& r) { r.set_token(token); });
    }
}

}  // namespace

BuiltScene ScenePlan::build(Engine& engine) const {
    BuiltScene out;
    std::vector<MaterialRef> mats;
    mats.reserve(materials.size());
    // `mats` keeps the order of `materials`, since picks index it; `out.materials` goes by name,
    // so of two equal names the later one stays there.
    for (const MaterialSpec& m : materials) {
        auto made = std::make_shared<Material>(m.name, m.color);
        for (const auto& [property, value] : m.floats) made->set_float(property, value);
        made->set_blended(m.blended);
        out.materials[m.name] = made;
        mats.push_back(std::move(made));
    }

    engine.begin_batch();
    // Each object's lists are sized once: a parent with many children would otherwise regrow its list.
    std::vector<std::size_t> child_counts(objects.size(), 0);
    std::size_t component_count = 0;
    for (const ObjectSpec& s : objects) {
        if (s.parent >= 0) ++child_counts[static_cast<std::size_t>(s.parent)];
        component_count += s.components.size();
    }
    std::vector<GameObject*> made(objects.size(), nullptr);
    for (std::size_t i = 0; i < objects.size(); ++i) {
        const ObjectSpec& s = objects[i];
        // Relies on parents coming first: an object at index 5 with parent 2 finds made[2] filled
        // by an earlier turn.
        GameObject* parent = s.parent < 0 ? nullptr : made[static_cast<std::size_t>(s.parent)];
        GameObject& o = engine.create_object(s.name, parent);
        o.reserve(s.components.size(), child_counts[i]);
        o.set_tag(s.tag);
        o.set_layer(s.layer);
        o.transform().set_local_position(s.position);
        o.transform().set_local_rotation(s.rotation);
        o.transform().set_local_scale(s.scale);
        if (!s.active) o.set_active(false);
        made[i] = &o;
        if (!parent) {
            if (static_cast<int>(i) == templates_root) {
                out.templates = &o;
            } else {
                out.roots.emplace_back(&o);
            }
        }
    }

    struct Placed {
        Component* component;
        const ComponentSpec* entry;
    };
    std::vector<Placed> placed;
    placed.reserve(component_count);
    for (std::size_t i = 0; i < objects.size(); ++i) {
        for (const ComponentSpec& entry : objects[i].components) {
            std::unique_ptr<Component> c = entry.type->create();
            // Fields are set before add_component, so the component joins its object with its
            // plain values in place.
            for (const FieldSpec& f : entry.fields) set_value(*f.field, *c, f.value, mats);
            Component& added = made[i]->add_component(std::move(c));
            if (!entry.enabled) added.set_enabled(false);
            placed.push_back({&added, &entry});
        }
    }
    // Runs once all components are added, since a component reference finds its target with pick,
    // which needs that component on the object.
    for (const Placed& p : placed) {
        for (const FieldSpec& f : p.entry->fields) {
            if (auto* t = std::get_if<Targets>(&f.value)) set_refs(*f.field, *p.component, *t, made);
        }
    }
    engine.end_batch();
    return out;
}

SceneBuilder scene_builder(std::shared_ptr<const ScenePlan> plan) {
    // The closure shares ownership of the plan and so keeps it alive for later loads; the
    // BuiltScene of each load is dropped.
    return [plan = std::move(plan)](Engine& engine) { plan->build(engine); };
}

}  // namespace fr
