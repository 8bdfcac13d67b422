// Component types and their fields: what the scene loader sets and what copies carry over.
//
// A ComponentType names a component class, gives its execution order and a factory, and lists its fields
// with typed, type-erased access. instantiate() copies only described fields (like a serialised copy: an
// undescribed member takes its constructor default in the copy), remapping references that point inside
// the copied tree into the copy. The loader fills fields from scene files through the same table.
#pragma once

#include <cstdint>
#include <functional>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/material.hpp"

namespace fr {

struct LayerMask {
    std::uint32_t bits = 0;
    bool contains(int layer) const { return layer >= 0 && layer < 32 && (bits >> layer) & 1u; }
    static LayerMask of(std::initializer_list<int> layers) {
        LayerMask m;
        for (int l : layers) m.bits |= 1u << l;
        return m;
    }
    static LayerMask all() { return {0xffffffffu}; }
    friend bool operator==(const LayerMask&, const LayerMask&) = default;
};

enum class FieldKind {
    Bool, Int, Float, Double, String,
    Vec2, Vec3, Vec4, Quat, Color, LayerMask,
    ObjectRef,     // Ref<GameObject>
    ComponentRef,  // Ref<SomeComponent>
    RefList,       // std::vector<Ref<...>>
    Material,      // MaterialRef
    MaterialList,  // std::vector<MaterialRef>
    StringList, FloatList, IntList,
};
const char* field_kind_name(FieldKind kind);

class ComponentType;

struct FieldInfo {
    std::string name;
    FieldKind kind = FieldKind::Int;
    bool required = false;  // a reference the scene must set
    // A number that counts copies or loop passes: the loader refuses a value above it.
    std::optional<long long> most;

    // Reference fields and lists of them: what a reference may point at.
    bool targets_component = false;                       // else a GameObject
    const ComponentType& (*target_type)() = nullptr;      // component refs: the target's type (lazy: types may refer to themselves)
    std::function<Component*(GameObject&)> pick;          // the target component on an object
    std::function<bool(Object*)> accepts;                 // type check of a candidate target

    std::function<void*(Component&)> address;             // the member itself, typed by kind
    std::function<void(const Component&, Component&)> copy;
    std::function<void(Component&, const std::function<void(RefBase&)>&)> for_each_ref;  // refs only
    std::function<void(Component&, std::size_t)> resize;  // RefList only
    std::function<RefBase&(Component&, std::size_t)> item;  // RefList only
};

// A named operation that buttons and other bindings call, with at most one argument given as text.
struct OperationInfo {
    std::string name;
    std::function<bool(Component&, const std::string& argument)> call;  // false: the argument did not parse
};

class ComponentType {
public:
    template <class T>
    static ComponentType make();

    const std::string& name() const { return name_; }
    int order() const { return order_; }
    std::unique_ptr<Component> create() const { return factory_(); }
    const std::vector<FieldInfo>& fields() const { return fields_; }
    const FieldInfo* field(std::string_view name) const;
    const std::vector<OperationInfo>& operations() const { return operations_; }
    const OperationInfo* operation(std::string_view name) const;
    // Whether a component of exactly this class (not of a class derived from it) has per-frame or
    // per-step work: one without is never listed for those walks.
    bool updates(const Component& c) const { return updates_ || typeid(c) != *exact_; }
    bool fixed_updates(const Component& c) const { return fixed_updates_ || typeid(c) != *exact_; }

private:
    template <class T>
    friend class TypeBuilder;
    std::string name_;
    int order_ = 0;
    std::function<std::unique_ptr<Component>()> factory_;
    const std::type_info* exact_ = nullptr;
    bool updates_ = true;
    bool fixed_updates_ = true;
    std::vector<FieldInfo> fields_;
    std::vector<OperationInfo> operations_;
};

namespace detail {

template <class M>
struct FieldTraits;
#define FR_FIELD_TRAIT(Type, Kind) \
    template <>                   \
    struct FieldTraits<Type> {    \
        static constexpr FieldKind kind = FieldKind::Kind; \
    };
FR_FIELD_TRAIT(bool, Bool)
FR_FIELD_TRAIT(int, Int)
FR_FIELD_TRAIT(float, Float)
FR_FIELD_TRAIT(double, Double)
FR_FIELD_TRAIT(std::string, String)
FR_FIELD_TRAIT(glm::vec2, Vec2)
FR_FIELD_TRAIT(glm::vec3, Vec3)
FR_FIELD_TRAIT(glm::vec4, Vec4)
FR_FIELD_TRAIT(glm::quat, Quat)
FR_FIELD_TRAIT(Color, Color)
FR_FIELD_TRAIT(LayerMask, LayerMask)
FR_FIELD_TRAIT(MaterialRef, Material)
FR_FIELD_TRAIT(std::vector<MaterialRef>, MaterialList)
FR_FIELD_TRAIT(std::vector<std::string>, StringList)
FR_FIELD_TRAIT(std::vector<float>, FloatList)
FR_FIELD_TRAIT(std::vector<int>, IntList)
#undef FR_FIELD_TRAIT

template <class X>
struct IsRef : std::false_type {};
template <class X>
struct IsRef<Ref<X>> : std::true_type {
    using target = X;
};
template <class X>
struct IsRefList : std::false_type {};
template <class X>
struct IsRefList<std::vector<Ref<X>>> : std::true_type {
    using target = X;
};

template <class X>
void describe_target(FieldInfo& f) {
    if constexpr (std::is_same_v<X, GameObject>) {
        f.targets_component = false;
        f.accepts = [](Object* o) { return dynamic_cast<GameObject*>(o) != nullptr; };
    } else {
        f.targets_component = true;
        f.target_type = &X::static_type;
        f.pick = [](GameObject& o) -> Component* { return o.get_component<X>(); };
        f.accepts = [](Object* o) { return dynamic_cast<X*>(o) != nullptr; };
    }
}

bool parse_argument(const std::string& text, bool& out);
bool parse_argument(const std::string& text, int& out);
bool parse_argument(const std::string& text, float& out);
bool parse_argument(const std::string& text, std::string& out);

}  // namespace detail

// Handed to a component's describe(): name, execution order and fields.
template <class T>
class TypeBuilder {
public:
    explicit TypeBuilder(ComponentType& type) : type_(type) {}

    TypeBuilder& name(std::string n) {
        type_.name_ = std::move(n);
        return *this;
    }
    TypeBuilder& order(int o) {
        type_.order_ = o;
        return *this;
    }

    class FieldHandle {
    public:
        explicit FieldHandle(FieldInfo& f) : f_(f) {}
        FieldHandle& required() {
            f_.required = true;
            return *this;
        }
        FieldHandle& at_most(long long bound) {
            f_.most = bound;
            return *this;
        }

    private:
        FieldInfo& f_;
    };

    // The member may belong to a base class of T, so derived types can list inherited fields.
    template <class M, class C>
    FieldHandle field(std::string field_name, M C::*member) {
        static_assert(std::is_base_of_v<C, T>);
        FieldInfo f;
        f.name = std::move(field_name);
        f.address = [member](Component& c) -> void* { return &(static_cast<T&>(c).*member); };
        f.copy = [member](const Component& from, Component& to) {
            static_cast<T&>(to).*member = static_cast<const T&>(from).*member;
        };
        if constexpr (detail::IsRef<M>::value) {
            f.kind = std::is_same_v<typename detail::IsRef<M>::target, GameObject> ? FieldKind::ObjectRef
                                                                                   : FieldKind::ComponentRef;
            detail::describe_target<typename detail::IsRef<M>::target>(f);
            f.for_each_ref = [member](Component& c, const std::function<void(RefBase&)>& fn) {
                fn(static_cast<T&>(c).*member);
            };
        } else if constexpr (detail::IsRefList<M>::value) {
            f.kind = FieldKind::RefList;
            detail::describe_target<typename detail::IsRefList<M>::target>(f);
            f.for_each_ref = [member](Component& c, const std::function<void(RefBase&)>& fn) {
                for (auto& r : static_cast<T&>(c).*member) fn(r);
            };
            f.resize = [member](Component& c, std::size_t n) { (static_cast<T&>(c).*member).resize(n); };
            f.item = [member](Component& c, std::size_t i) -> RefBase& { return (static_cast<T&>(c).*member)[i]; };
        } else if constexpr (std::is_enum_v<M>) {
            static_assert(sizeof(M) == sizeof(int), "enum fields are stored as int");
            f.kind = FieldKind::Int;
        } else {
            f.kind = detail::FieldTraits<M>::kind;
        }
        type_.fields_.push_back(std::move(f));
        return FieldHandle(type_.fields_.back());
    }

    // Operations callable by name (button bindings): void() or void(bool|int|float|std::string).
    template <class C>
    TypeBuilder& operation(std::string op_name, void (C::*fn)()) {
        static_assert(std::is_base_of_v<C, T>);
        type_.operations_.push_back({std::move(op_name), [fn](Component& c, const std::string&) {
                                         (static_cast<T&>(c).*fn)();
                                         return true;
                                     }});
        return *this;
    }
    template <class C, class A>
    TypeBuilder& operation(std::string op_name, void (C::*fn)(A)) {
        static_assert(std::is_base_of_v<C, T>);
        type_.operations_.push_back({std::move(op_name), [fn](Component& c, const std::string& text) {
                                         std::decay_t<A> value{};
                                         if (!detail::parse_argument(text, value)) return false;
                                         (static_cast<T&>(c).*fn)(value);
                                         return true;
                                     }});
        return *this;
    }

private:
    ComponentType& type_;
};

template <class T>
ComponentType ComponentType::make() {
    ComponentType type;
    type.factory_ = [] { return std::unique_ptr<Component>(std::make_unique<T>()); };
    // A hook T inherits from Component itself is the empty one (&T::update is then a Component member).
    type.exact_ = &typeid(T);
    type.updates_ = !std::is_same_v<decltype(&T::update), void (Component::*)()>;
    type.fixed_updates_ = !std::is_same_v<decltype(&T::fixed_update), void (Component::*)()>;
    TypeBuilder<T> builder(type);
    T::describe(builder);
    return type;
}

// Name -> type, for the scene loader. Each library adds its own types with a register function.
class TypeRegistry {
public:
    void add(const ComponentType& type);
    template <class T>
    void add() { add(T::static_type()); }
    const ComponentType* find(std::string_view name) const;
    std::vector<const ComponentType*> all() const;

private:
    std::map<std::string, const ComponentType*, std::less<>> types_;
};

}  // namespace fr
