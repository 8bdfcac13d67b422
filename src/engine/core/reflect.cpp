/*
 * Looks up component types by name, and their fields and operations by name within a type, and
 * turns the text argument of a bound operation into a typed value. TypeRegistry leads from a name
 * to a ComponentType, whose field() and operation() search its own tables. An operation built with
 * a parameter runs parse_argument first and calls the member only if that succeeds.
 */
#include "engine/core/reflect.hpp"

#include <charconv>

namespace fr {

// Enum members are described as Int, so they read as "integer" too.
const char* field_kind_name(FieldKind kind) {
    switch (kind) {
        case FieldKind::Bool: return "boolean";
        case FieldKind::Int: return "integer";
        case FieldKind::Float: return "number";
        case FieldKind::Double: return "number";
        case FieldKind::String: return "string";
        case FieldKind::Vec2: return "2-vector";
        case FieldKind::Vec3: return "3-vector";
        case FieldKind::Vec4: return "4-vector";
        case FieldKind::Quat: return "rotation";
        case FieldKind::Color: return "colour";
        case FieldKind::LayerMask: return "layer mask";
        case FieldKind::ObjectRef: return "object reference";
        case FieldKind::ComponentRef: return "component reference";
        case FieldKind::RefList: return "list of references";
        case FieldKind::Material: return "material";
        case FieldKind::MaterialList: return "list of materials";
        case FieldKind::StringList: return "list of strings";
        case FieldKind::FloatList: return "list of numbers";
        case FieldKind::IntList: return "list of integers";
    }
    // Reached only by a value outside the enumerators, as the switch covers each one.
    return "?";
}

// Linear search; of two fields with one name the first wins. The pointer goes into fields_, so
// adding a field may invalidate it.
const FieldInfo* ComponentType::field(std::string_view name) const {
    for (auto& f : fields_) {
        if (f.name == name) return &f;
    }
    return nullptr;
}

const OperationInfo* ComponentType::operation(std::string_view name) const {
    for (auto& op : operations_) {
        if (op.name == name) return &op;
    }
    return nullptr;
}

namespace detail {

bool parse_argument(const std::string& text, bool& out) {
    if (text == "true" || text == "1") return out = true, true;
    if (text == "false" || text == "0") return out = false, true;
    return false;
}

bool parse_argument(const std::string& text, int& out) {
    // The whole text must be used: "12px" stops at 'p' and fails, though out is already 12.
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && end == text.data() + text.size() && !text.empty();
}

bool parse_argument(const std::string& text, float& out) {
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && end == text.data() + text.size() && !text.empty();
}

bool parse_argument(const std::string& text, std::string& out) {
    out = text;
    return true;
}

}  // namespace detail

// Keeps the address, so the type must outlive the registry; a second type of the same name
// replaces the first.
void TypeRegistry::add(const ComponentType& type) { types_[type.name()] = &type; }

const ComponentType* TypeRegistry::find(std::string_view name) const {
    auto it = types_.find(name);
    return it == types_.end() ? nullptr : it->second;
}

// In name order, since types_ is a sorted map.
std::vector<const ComponentType*> TypeRegistry::all() const {
    std::vector<const ComponentType*> out;
    for (auto& [name, t] : types_) out.push_back(t);
    return out;
}

}  // namespace fr
