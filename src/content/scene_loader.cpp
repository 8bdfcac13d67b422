/*
 * Turns scene JSON into a ScenePlan: flat lists of materials and objects, with parents, materials
 * and reference targets stored as indices. The Compiler walks the document depth first, pulls in
 * included files as it meets them, checks each value against the field descriptions of the type
 * registry, and appends what it finds to the plan. References between objects are only noted
 * during the walk and resolved at the end, when every object has its index. Problems go into one
 * error list instead of stopping the walk, and a single entry in it makes the whole load fail. The
 * entry points at the bottom either return the plan or go on to hand it to the engine.
 */
#include "content/scene_loader.hpp"

#include <algorithm>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <fstream>
#include <limits>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>

#include "content/scene_paths.hpp"

namespace fr {

namespace fs = std::filesystem;
using json = nlohmann::json;

namespace {

std::string in_quotes(std::string_view s) {
    return "\"" + std::string(s) + "\"";
}

// What a value is, for "expected ..., got ..." messages.
std::string describe(const json& v) {
    switch (v.type()) {
        case json::value_t::null:
            return "null";
        case json::value_t::boolean:
            return v.get<bool>() ? "boolean true" : "boolean false";
        case json::value_t::string: {
            const auto& s = v.get_ref<const std::string&>();
            return "string " + in_quotes(s.size() > 40 ? s.substr(0, 40) + "..." : s);
        }
        case json::value_t::array:
            return "list of " + std::to_string(v.size());
        case json::value_t::object:
            return "object";
        default:
            // The three number types of the JSON library (signed, unsigned, float) land here, and
            // dump() prints the number as JSON would write it.
            return "number " + v.dump();
    }
}

std::string expected(FieldKind kind) {
    switch (kind) {
        case FieldKind::Vec2:
            return "2-vector [x, y]";
        case FieldKind::Vec3:
            return "3-vector [x, y, z]";
        case FieldKind::Vec4:
            return "4-vector [x, y, z, w]";
        case FieldKind::Quat:
            return "rotation [x, y, z] in degrees";
        case FieldKind::Color:
            return "colour [r, g, b] or [r, g, b, a] in 0..1, or \"#rrggbb\" or \"#rrggbbaa\"";
        case FieldKind::LayerMask:
            return "layer mask (list of layers 0-31, or integer bits)";
        case FieldKind::ObjectRef:
        case FieldKind::ComponentRef:
            return "object path or null";
        case FieldKind::RefList:
            return "list of object paths";
        case FieldKind::Material:
            return "material name or null";
        case FieldKind::MaterialList:
            return "list of material names";
        default:
            return field_kind_name(kind);
    }
}

// Writes `out` before the final range test, so callers must ignore it when the result is false. A
// float counts as an integer when it has no fraction: 3.0 reads as 3, 3.5 is refused.
bool read_int(const json& v, long long lo, long long hi, long long& out) {
    // Must come before the signed test, because is_number_integer() is also true for unsigned
    // values. A number above the long long maximum is refused here, since the cast would turn it
    // negative.
    if (v.is_number_unsigned()) {
        const auto u = v.get<std::uint64_t>();
        if (u > static_cast<std::uint64_t>(std::numeric_limits<long long>::max())) return false;
        out = static_cast<long long>(u);
    } else if (v.is_number_integer()) {
        out = v.get<std::int64_t>();
    } else if (v.is_number_float()) {
        const double d = v.get<double>();
        // Written as a negated range test so that NaN fails too. The range has to be checked
        // before the cast below, because converting a double that does not fit is undefined.
        if (!(d >= static_cast<double>(lo) && d <= static_cast<double>(hi)) || d != std::floor(d))
            return false;
        out = static_cast<long long>(d);
    } else {
        return false;
    }
    return out >= lo && out <= hi;
}

bool read_int(const json& v, int& out) {
    long long x = 0;
    if (!read_int(v, std::numeric_limits<int>::min(), std::numeric_limits<int>::max(), x)) return false;
    out = static_cast<int>(x);
    return true;
}

bool read_float(const json& v, float& out) {
    if (!v.is_number()) return false;
    const double d = v.get<double>();
    // Tested as a double: a finite value such as 1e39 is too large for a float and is refused
    // rather than converted.
    if (!std::isfinite(d) || std::abs(d) > FLT_MAX) return false;
    out = static_cast<float>(d);
    return true;
}

// Empty when v is a list of min..max numbers (stored in out), else what v is instead.
std::string read_floats(const json& v, std::size_t min, std::size_t max, float* out) {
    // The size test comes before any write, so `out` needs room for `max` floats and no more. When
    // a later element is bad, the earlier ones have already been written.
    if (!v.is_array() || v.size() < min || v.size() > max) return describe(v);
    for (std::size_t i = 0; i < v.size(); ++i) {
        if (!read_float(v[i], out[i]))
            return "list holding " + describe(v[i]) + " at index " + std::to_string(i);
    }
    return {};
}

template <int N>
std::string read_vec(const json& v, glm::vec<N, float>& out) {
    float xs[N];
    auto got = read_floats(v, N, N, xs);
    // Reads into a local array first, so `out` keeps its old value when any element is bad.
    if (got.empty()) {
        for (int i = 0; i < N; ++i) out[i] = xs[i];
    }
    return got;
}

// Needs at least two characters in `s`. Parsing must use up both, so "8g" fails because it stops
// after the 8. "80" gives 128 / 255, about 0.502.
bool hex_byte(std::string_view s, float& out) {
    int value = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + 2, value, 16);
    if (ec != std::errc() || end != s.data() + 2) return false;
    out = static_cast<float>(value) / 255.0f;
    return true;
}

std::string read_color(const json& v, Color& out) {
    if (v.is_string()) {
        const auto& s = v.get_ref<const std::string&>();
        Color c;
        // The length test stands first because the later terms read at fixed positions up to the
        // ninth character. "#ff8000" gives red 1, green 128/255 and blue 0, and leaves alpha at
        // the default of Color; only the nine-character form sets it.
        const bool ok = (s.size() == 7 || s.size() == 9) && s[0] == '#' && hex_byte({s.data() + 1, 2}, c.r) &&
                        hex_byte({s.data() + 3, 2}, c.g) && hex_byte({s.data() + 5, 2}, c.b) &&
                        (s.size() == 7 || hex_byte({s.data() + 7, 2}, c.a));
        if (!ok) return describe(v);
        out = c;
        return {};
    }
    // Alpha starts at 1, so a list of three numbers gives an opaque colour.
    float xs[4] = {1, 1, 1, 1};
    auto got = read_floats(v, 3, 4, xs);
    if (!got.empty()) return got;
    // Only the elements given are checked against 0..1. An out-of-range number is reported like
    // one of the wrong type, with its index, and `out` stays as it was.
    for (std::size_t i = 0; i < v.size(); ++i) {
        if (xs[i] < 0 || xs[i] > 1)
            return "list holding " + describe(v[i]) + " at index " + std::to_string(i);
    }
    out = {xs[0], xs[1], xs[2], xs[3]};
    return {};
}

std::string read_mask(const json& v, LayerMask& out) {
    long long bits = 0;
    if (v.is_number()) {
        // A plain number is taken as the bits themselves, up to all 32 set. A list names layers
        // instead, so 3 means layers 0 and 1, while [3] means layer 3.
        if (!read_int(v, 0, 0xffffffffLL, bits)) return describe(v);
        out.bits = static_cast<std::uint32_t>(bits);
        return {};
    }
    if (!v.is_array()) return describe(v);
    LayerMask mask;
    for (std::size_t i = 0; i < v.size(); ++i) {
        long long layer = 0;
        if (!read_int(v[i], 0, 31, layer))
            return "list holding " + describe(v[i]) + " at index " + std::to_string(i);
        // The reader has limited the layer to 0..31, which keeps the shift within 32 bits. A layer
        // listed twice changes nothing.
        mask.bits |= 1u << layer;
    }
    out = mask;
    return {};
}

// `read` converts one element and returns false when it has the wrong type. On failure `out` holds
// the elements before the bad one, so callers read into a local and move it on only when the
// returned text is empty.
template <class T, class Read>
std::string read_list(const json& v, std::vector<T>& out, Read read) {
    if (!v.is_array()) return describe(v);
    out.clear();
    for (std::size_t i = 0; i < v.size(); ++i) {
        T x{};
        if (!read(v[i], x)) return "list holding " + describe(v[i]) + " at index " + std::to_string(i);
        out.push_back(std::move(x));
    }
    return {};
}

// Fields of these kinds hold a Targets value whose indices are filled in later by resolve_refs(),
// so compile_component() must queue each of them.
bool is_ref_kind(FieldKind k) {
    return k == FieldKind::ObjectRef || k == FieldKind::ComponentRef || k == FieldKind::RefList;
}

// One pass over a scene file and what it includes, collecting every problem on the way.
class Compiler {
public:
    Compiler(const TypeRegistry& types, fs::path root) : types_(types), root_(std::move(root)) {}

    // Handed out by compile() only when `errors` is empty, so a plan left half filled by a bad
    // entry never reaches a caller.
    std::shared_ptr<ScenePlan> plan = std::make_shared<ScenePlan>();
    std::vector<std::string> errors;

    const json* read(const std::string& file, const std::string& included_from);
    std::optional<json> parse(std::string_view text, const std::string& file);
    void compile_scene(const json& doc, const std::string& file);

private:
    // Bookkeeping for one plan object that the plan itself does not need: its full path, for
    // messages, and its children's indices in file order, for looking up references.
    struct Node {
        std::string path;
        std::vector<int> children;
    };
    // A reference field waiting for its targets. It keeps indices instead of pointers because the
    // vectors of objects, components and fields may still grow and move. `paths` has one entry per
    // element of the field's Targets, in the same order, with nullopt for an empty reference.
    struct PendingRef {
        std::string file;
        int object;
        std::size_t component, field;
        std::vector<std::optional<std::string>> paths;
    };

    // Only records the problem; the caller has to return, skip the entry or go on with defaults by
    // itself.
    void fail(const std::string& file, const std::string& where, const std::string& what) {
        errors.push_back(file + ": " + (where.empty() ? "" : where + ": ") + what);
    }
    void compile_materials(const json& table, const std::string& file, const std::string& section);
    void add_entries(const json& list, int parent, const std::string& file, const std::string& where);
    void add_entry(const json& entry, int parent, const std::string& file, const std::string& where);
    void include(const json& entry, int parent, const std::string& file, const std::string& where);
    void add_object(const json& o, int parent, const std::string& file, const std::string& where);
    void compile_component(const json& c, int object, const std::string& file);
    // Returns an empty string on success, else the text of the problem. `paths` is filled for
    // reference kinds alone. `out` may already be set when a problem comes back, so the caller
    // drops it then.
    std::string convert(const json& v, const FieldInfo& f, ScenePlan::Value& out,
                        std::vector<std::optional<std::string>>& paths);
    // The steps of convert: a number, flag or text; a vector, colour, mask or list of plain values;
    // material picks; references by path.
    static std::string convert_scalar(const json& v, FieldKind kind, ScenePlan::Value& out);
    static std::string convert_compound(const json& v, FieldKind kind, ScenePlan::Value& out);
    std::string convert_materials(const json& v, FieldKind kind, ScenePlan::Value& out) const;
    static std::string convert_refs(const json& v, FieldKind kind, ScenePlan::Value& out,
                                    std::vector<std::optional<std::string>>& paths);
    bool resolve_include(const std::string& from, const std::string& include, std::string& out,
                         std::string& why);
    int resolve(const std::string& path, int from, std::string& why) const;
    void resolve_refs();
    Component& prototype(const ComponentType& type);

    const TypeRegistry& types_;
    fs::path root_;
    std::map<std::string, std::unique_ptr<json>> files_;  // parsed once; null: unreadable, already reported
    std::vector<std::string> include_stack_;
    std::vector<Node> nodes_;  // parallel to plan->objects
    // Objects without a parent. The templates holder is not entered here, so a path starting with
    // "/" cannot reach it or anything below it.
    std::vector<int> scene_roots_;
    // Shared by the materials and profiles sections, which is why a name may be used once across
    // both.
    std::map<std::string, int> material_index_;
    // Queued during the walk because a path may name an object that comes later in the file, in an
    // include or among the templates.
    std::vector<PendingRef> refs_;
    std::map<const ComponentType*, std::unique_ptr<Component>> prototypes_;
};

std::optional<json> Compiler::parse(std::string_view text, const std::string& file) {
    try {
        // The arguments after the text are no callback, exceptions on, and comments in the JSON
        // allowed. The exception carries the position of the mistake, which goes into the message.
        return json::parse(text.begin(), text.end(), nullptr, true, /*ignore_comments=*/true);
    } catch (const json::exception& e) {
        std::string what = e.what();
        // The library starts its messages with a bracketed tag such as
        // "[json.exception.parse_error.101] ". Cutting up to and including "] " leaves the
        // readable part; a message without that tag is kept whole.
        if (auto close = what.find("] "); what.rfind("[json.exception", 0) == 0 && close != std::string::npos)
            what.erase(0, close + 2);
        fail(file, "", "malformed JSON: " + what);
        return std::nullopt;
    }
}

const json* Compiler::read(const std::string& file, const std::string& included_from) {
    // A file that failed before gives null again without a second message, so one bad file
    // included in many places is reported once.
    if (auto it = files_.find(file); it != files_.end()) return it->second.get();
    // The entry is made before reading, so every failure below leaves a null that marks the file
    // as tried. References into a std::map stay valid while others are inserted, and the document
    // itself sits behind a unique_ptr, so the returned pointer survives the nested reads of
    // further includes.
    auto& slot = files_[file];
    const fs::path full = root_.empty() ? fs::path(file) : root_ / file;
    std::error_code ec;
    std::ifstream in;
    // Testing for a regular file first keeps a directory from being opened as a stream, which some
    // platforms allow. The error_code form reports a missing file as false instead of throwing.
    if (fs::is_regular_file(full, ec)) in.open(full, std::ios::binary);
    std::stringstream text;
    if (in.is_open()) text << in.rdbuf();
    if (!in.is_open() || in.bad()) {
        fail(
            file, "",
            "cannot read the file" + (included_from.empty() ? "" : " (included from " + included_from + ")"));
        return nullptr;
    }
    // An empty file gets this far as empty text, and parse() reports it as malformed.
    if (auto doc = parse(text.str(), file)) slot = std::make_unique<json>(std::move(*doc));
    return slot.get();
}

// The order of the sections matters. Materials and profiles come first because convert_materials()
// looks names up at once; object references can wait, and are resolved after both objects and
// templates are in the plan.
void Compiler::compile_scene(const json& doc, const std::string& file) {
    if (!doc.is_object()) {
        fail(file, "", "a scene file holds an object, got " + describe(doc));
        return;
    }
    for (const auto& [key, value] : doc.items()) {
        if (key != "materials" && key != "profiles" && key != "templates" && key != "objects")
            fail(
                file, "",
                "unknown key " + in_quotes(key) + " (a scene holds materials, profiles, templates, objects)");
    }
    // The top file starts the stack, so an include that leads back to it counts as a cycle.
    include_stack_ = {file};
    if (auto it = doc.find("materials"); it != doc.end()) compile_materials(*it, file, "materials");
    if (auto it = doc.find("profiles"); it != doc.end()) compile_materials(*it, file, "profiles");
    if (auto it = doc.find("objects"); it != doc.end()) add_entries(*it, -1, file, "objects");
    // An empty list makes no holder, and a "#" path is then refused because the scene has no
    // templates. Something other than a list does get this far, so that add_entries() reports it.
    if (auto it = doc.find("templates"); it != doc.end() && !(it->is_array() && it->empty())) {
        ScenePlan::ObjectSpec holder;
        holder.name = std::string(kTemplatesRootName);
        holder.active = false;
        // Taken before the push, so it is the index the holder is about to get. It must be set
        // before the templates are added, because add_object() compares parents with it to build
        // "#Name" paths.
        plan->templates_root = static_cast<int>(plan->objects.size());
        plan->objects.push_back(std::move(holder));
        // Each push to plan->objects needs a matching one here, or every later index would find
        // the wrong path and children.
        nodes_.push_back({"#", {}});
        add_entries(*it, plan->templates_root, file, "templates");
    }
    resolve_refs();
}

// Each entry is either an object with color, floats and blended, or just a colour in either
// notation. A bad part is reported and the rest of the entry is still checked, so one run shows
// all of its mistakes.
void Compiler::compile_materials(const json& table, const std::string& file, const std::string& section) {
    if (!table.is_object()) {
        fail(file, section, "expected an object of name: material, got " + describe(table));
        return;
    }
    for (const auto& [name, v] : table.items()) {
        const std::string where = section + "." + name;
        ScenePlan::MaterialSpec entry;
        entry.name = name;
        if (v.is_object()) {
            for (const auto& [key, value] : v.items()) {
                if (key == "color") {
                    if (auto got = read_color(value, entry.color); !got.empty())
                        fail(file, where, "color: expected " + expected(FieldKind::Color) + ", got " + got);
                } else if (key == "floats" && value.is_object()) {
                    for (const auto& [property, number] : value.items()) {
                        if (!read_float(number, entry.floats[property]))
                            fail(file, where,
                                 "floats." + property + ": expected number, got " + describe(number));
                    }
                } else if (key == "floats") {
                    fail(file, where, "floats: expected an object of name: number, got " + describe(value));
                } else if (key == "blended") {
                    if (!value.is_boolean())
                        fail(file, where, "blended: expected boolean, got " + describe(value));
                    entry.blended = value.is_boolean() && value.get<bool>();
                } else {
                    fail(file, where,
                         "unknown key " + in_quotes(key) + " (a material holds color, floats, blended)");
                }
            }
        } else if (auto got = read_color(v, entry.color); !got.empty()) {
            fail(file, where,
                 "expected a material object or a " + expected(FieldKind::Color) + ", got " + got);
        }
        // The first holder of a name keeps it. Skipping the second leaves the index map and the
        // materials list in step.
        if (material_index_.count(name)) {
            fail(file, where,
                 "the name " + in_quotes(name) + " is already taken by another material or profile");
            continue;
        }
        // The size before the push is the index of the entry added next; material fields store
        // this number.
        material_index_[name] = static_cast<int>(plan->materials.size());
        plan->materials.push_back(std::move(entry));
    }
}

void Compiler::add_entries(const json& list, int parent, const std::string& file, const std::string& where) {
    if (!list.is_array()) {
        fail(file, where, "expected a list of objects, got " + describe(list));
        return;
    }
    for (const json& entry : list) add_entry(entry, parent, file, where);
}

void Compiler::add_entry(const json& entry, int parent, const std::string& file, const std::string& where) {
    if (!entry.is_object()) {
        fail(file, where, "expected an object, got " + describe(entry));
    } else if (entry.contains("include")) {
        // The presence of the key decides, and include() then insists that it stands alone, so a
        // name or position beside it is reported instead of being silently dropped.
        include(entry, parent, file, where);
    } else {
        add_object(entry, parent, file, where);
    }
}

// Turns an include path, given relative to the folder of the file that holds it, into one relative
// to the data folder. The returns below use the comma operator: they set `why`, then return false.
bool Compiler::resolve_include(const std::string& from, const std::string& include, std::string& out,
                               std::string& why) {
    if (root_.empty()) return why = "includes need a data folder", false;
    if (include.empty()) return why = "the path is empty", false;
    const fs::path p(include);
    // On Windows a path such as "/a.json" or "C:a.json" is not absolute yet has a root, and
    // joining it would discard the including folder; hence both tests.
    if (p.is_absolute() || p.has_root_path()) return why = "the path is absolute", false;
    // From "levels/a.json", "../props/b.json" becomes "props/b.json". "../../b.json" normalises to
    // "../b.json", whose first part is "..", so it is refused.
    const fs::path joined = (fs::path(from).parent_path() / p).lexically_normal();
    if (joined.empty() || *joined.begin() == "..")
        return why = "the path climbs out of the data folder", false;
    // Normalised and with forward slashes, so one file reached by different spellings has one key
    // in files_ and one name on the include stack.
    out = joined.generic_string();
    return true;
}

// Puts the included entries under the same parent, as if they stood in place of the include entry.
// The file may hold a list of entries or a single one, which may itself be an include.
void Compiler::include(const json& entry, int parent, const std::string& file, const std::string& where) {
    const json& path = entry["include"];
    if (entry.size() != 1) {
        fail(file, where, "an include entry holds nothing but \"include\"");
        return;
    }
    if (!path.is_string()) {
        fail(file, where, "include: expected a file path, got " + describe(path));
        return;
    }
    std::string target, why;
    const auto& text = path.get_ref<const std::string&>();
    if (!resolve_include(file, text, target, why)) {
        fail(file, where, "bad include " + in_quotes(text) + ": " + why);
        return;
    }
    // Only files still being walked are on the stack, so including the same file twice side by
    // side is allowed and adds its objects twice.
    if (std::find(include_stack_.begin(), include_stack_.end(), target) != include_stack_.end()) {
        std::string chain;
        for (const auto& f : include_stack_) chain += f + " -> ";
        fail(file, where, "include cycle: " + chain + target);
        return;
    }
    const json* doc = read(target, file);
    if (!doc) return;
    // Pushed after the checks that return early and popped after the entries, so it holds just the
    // chain leading to the current file. The entries get `target` as their file, which makes their
    // own includes relative to it.
    include_stack_.push_back(target);
    if (doc->is_array()) {
        for (const json& e : *doc) add_entry(e, parent, target, where);
    } else {
        add_entry(*doc, parent, target, where);
    }
    include_stack_.pop_back();
}

// An object without a usable name is dropped together with its components and children, as there
// would be no path to report them under. Any other bad value is reported and leaves its default,
// and the walk goes on.
void Compiler::add_object(const json& o, int parent, const std::string& file, const std::string& where) {
    auto name_it = o.find("name");
    if (name_it == o.end() || !name_it->is_string() || name_it->get_ref<const std::string&>().empty()) {
        fail(file, where,
             "an object needs a \"name\" (a non-empty string), got " +
                 (name_it == o.end() ? std::string("none") : describe(*name_it)));
        return;
    }
    ScenePlan::ObjectSpec entry;
    entry.name = name_it->get<std::string>();
    entry.parent = parent;
    std::string path;
    // A top object is "/Level", a template "#Coin", and a child of either adds its name, as in
    // "/Level/Floor". These are the forms resolve() reads, and they also locate the object in
    // messages.
    if (parent < 0) {
        path = "/" + entry.name;
    } else if (parent == plan->templates_root) {
        path = "#" + entry.name;
    } else {
        path = nodes_[static_cast<std::size_t>(parent)].path + "/" + entry.name;
    }
    for (const auto& [key, v] : o.items()) {
        std::string got;
        // Name was read above; components and children have to wait until the object has its
        // index.
        if (key == "name" || key == "components" || key == "children") continue;
        if (key == "tag") {
            if (v.is_string() && !v.get_ref<const std::string&>().empty()) {
                entry.tag = v.get<std::string>();
            } else {
                fail(file, path, "tag: expected a non-empty string, got " + describe(v));
            }
        } else if (key == "layer") {
            long long layer = 0;
            if (read_int(v, 0, 31, layer)) {
                entry.layer = static_cast<int>(layer);
            } else {
                fail(file, path, "layer: expected integer 0-31, got " + describe(v));
            }
        } else if (key == "active") {
            if (v.is_boolean()) {
                entry.active = v.get<bool>();
            } else {
                fail(file, path, "active: expected boolean, got " + describe(v));
            }
        } else if (key == "position" || key == "scale") {
            if (got = read_vec(v, key == "position" ? entry.position : entry.scale); !got.empty())
                fail(file, path, key + ": expected " + expected(FieldKind::Vec3) + ", got " + got);
        } else if (key == "rotation") {
            glm::vec3 degrees{0.0f};
            if (got = read_vec(v, degrees); got.empty()) {
                // Files give angles in degrees, while the plan holds a quaternion.
                entry.rotation = euler_to_quat(degrees);
            } else {
                fail(file, path, "rotation: expected " + expected(FieldKind::Quat) + ", got " + got);
            }
        } else {
            fail(file, path,
                 "unknown key " + in_quotes(key) +
                     " (an object holds name, tag, layer, active, position, rotation, scale, components, "
                     "children)");
        }
    }
    // The object enters the plan, nodes_ and its parent's child list before its components and
    // children are read, since both need its index and path. A parent thus always has a lower
    // index than its children. From here on only the index is used, as adding children may move
    // the objects in memory.
    const int index = static_cast<int>(plan->objects.size());
    plan->objects.push_back(std::move(entry));
    nodes_.push_back({path, {}});
    if (parent >= 0) {
        nodes_[static_cast<std::size_t>(parent)].children.push_back(index);
    } else {
        scene_roots_.push_back(index);
    }
    if (auto it = o.find("components"); it != o.end()) {
        if (it->is_array()) {
            for (const json& c : *it) compile_component(c, index, file);
        } else {
            fail(file, path, "components: expected a list of components, got " + describe(*it));
        }
    }
    if (auto it = o.find("children"); it != o.end()) add_entries(*it, index, file, path);
}

// Checks one component against its registered type and adds it to the object. Once the type is
// known the component is added even if fields fail, so the indices queued in refs_ stay valid for
// resolve_refs().
void Compiler::compile_component(const json& c, int object, const std::string& file) {
    const std::string path = nodes_[static_cast<std::size_t>(object)].path;
    if (!c.is_object()) {
        fail(file, path, "expected a component object, got " + describe(c));
        return;
    }
    auto type_it = c.find("type");
    if (type_it == c.end() || !type_it->is_string()) {
        fail(file, path,
             "a component needs a \"type\" (a string), got " +
                 (type_it == c.end() ? std::string("none") : describe(*type_it)));
        return;
    }
    const auto& type_name = type_it->get_ref<const std::string&>();
    const ComponentType* type = types_.find(type_name);
    if (!type) {
        fail(file, path, "unknown component type " + in_quotes(type_name));
        return;
    }
    // This reference holds to the end of the method because nothing in between adds an object to
    // the plan.
    auto& components = plan->objects[static_cast<std::size_t>(object)].components;
    const std::size_t component_index = components.size();
    ScenePlan::ComponentSpec entry;
    entry.type = type;
    for (const auto& [key, v] : c.items()) {
        if (key == "type") continue;
        if (key == "enabled") {
            if (v.is_boolean()) {
                entry.enabled = v.get<bool>();
            } else {
                fail(file, path, type_name + ".enabled: expected boolean, got " + describe(v));
            }
            continue;
        }
        const FieldInfo* f = type->field(key);
        if (!f) {
            fail(file, path, type_name + ": unknown field " + in_quotes(key));
            continue;
        }
        ScenePlan::FieldSpec field{f, {}};
        std::vector<std::optional<std::string>> paths;
        if (auto problem = convert(v, *f, field.value, paths); !problem.empty()) {
            fail(file, path, type_name + "." + key + ": " + problem);
            continue;
        }
        // A list counts as empty when it has no elements or when any one of its paths is missing,
        // so a required list of ["/A", null] is refused.
        const bool empty = v.is_null() || (v.is_array() && v.empty()) ||
                           std::any_of(paths.begin(), paths.end(), [](auto& p) { return !p; });
        if (f->required && empty) {
            fail(file, path, type_name + "." + key + ": required reference is empty");
            continue;
        }
        if (is_ref_kind(f->kind)) {
            // Records the slot the push below will fill, so nothing may skip or add a field
            // between the two.
            refs_.push_back({file, object, component_index, entry.fields.size(), std::move(paths)});
        }
        entry.fields.push_back(std::move(field));
    }
    // Catches required fields the file does not mention at all. Those that are present but empty
    // were reported in the loop above, so neither case is reported twice.
    for (const FieldInfo& f : type->fields()) {
        if (f.required && !c.contains(f.name))
            fail(file, path,
                 type_name + "." + f.name + ": required " +
                     (is_ref_kind(f.kind) ? "reference is empty" : "field is missing"));
    }
    components.push_back(std::move(entry));
}

// Sends the value to the converter for its kind; the kind comes from the field's description, not
// from the JSON.
std::string Compiler::convert(const json& v, const FieldInfo& f, ScenePlan::Value& out,
                              std::vector<std::optional<std::string>>& paths) {
    switch (f.kind) {
        case FieldKind::Material:
        case FieldKind::MaterialList:
            return convert_materials(v, f.kind, out);
        case FieldKind::ObjectRef:
        case FieldKind::ComponentRef:
        case FieldKind::RefList:
            return convert_refs(v, f.kind, out, paths);
        case FieldKind::Bool:
        case FieldKind::Int:
        case FieldKind::Float:
        case FieldKind::Double:
        case FieldKind::String: {
            std::string why = convert_scalar(v, f.kind, out);
            // Some fields carry an upper limit. With a limit of 100, a value of 250 converts well
            // and is still refused here. The type test keeps get<double>() away from text and
            // flags.
            if (why.empty() && f.most && v.is_number() && v.get<double>() > static_cast<double>(*f.most))
                return "expected a count of at most " + std::to_string(*f.most) + ", got " + describe(v);
            return why;
        }
        default:
            return convert_compound(v, f.kind, out);
    }
}

// Accepts the JSON type that matches and does no loose conversion: 1 is not a boolean and "5" is
// not a number. The one exception is a whole float, such as 2.0, for an integer.
std::string Compiler::convert_scalar(const json& v, FieldKind kind, ScenePlan::Value& out) {
    std::string got;
    switch (kind) {
        case FieldKind::Bool:
            if (v.is_boolean()) {
                out = v.get<bool>();
            } else {
                got = describe(v);
            }
            break;
        case FieldKind::Int: {
            int x = 0;
            if (read_int(v, x)) {
                out = x;
            } else {
                got = describe(v);
            }
            break;
        }
        case FieldKind::Float: {
            float x = 0;
            if (read_float(v, x)) {
                out = x;
            } else {
                got = describe(v);
            }
            break;
        }
        case FieldKind::Double:
            if (v.is_number()) {
                out = v.get<double>();
            } else {
                got = describe(v);
            }
            break;
        case FieldKind::String:
            if (v.is_string()) {
                out = v.get<std::string>();
            } else {
                got = describe(v);
            }
            break;
        default:
            break;
    }
    // describe() never returns an empty text, so an empty `got` surely means that the value was
    // read.
    return got.empty() ? std::string() : "expected " + expected(kind) + ", got " + got;
}

// Each case reads into a local of its own type and assigns it only on success, which also selects
// the alternative that the plan's value holds.
std::string Compiler::convert_compound(const json& v, FieldKind kind, ScenePlan::Value& out) {
    std::string got;
    switch (kind) {
        case FieldKind::Vec2: {
            glm::vec2 x{0.0f};
            if (got = read_vec(v, x); got.empty()) out = x;
            break;
        }
        case FieldKind::Vec3: {
            glm::vec3 x{0.0f};
            if (got = read_vec(v, x); got.empty()) out = x;
            break;
        }
        case FieldKind::Vec4: {
            glm::vec4 x{0.0f};
            if (got = read_vec(v, x); got.empty()) out = x;
            break;
        }
        case FieldKind::Quat: {
            glm::vec3 degrees{0.0f};
            if (got = read_vec(v, degrees); got.empty()) out = euler_to_quat(degrees);
            break;
        }
        case FieldKind::Color: {
            Color x;
            if (got = read_color(v, x); got.empty()) out = x;
            break;
        }
        case FieldKind::LayerMask: {
            LayerMask x;
            if (got = read_mask(v, x); got.empty()) out = x;
            break;
        }
        case FieldKind::StringList: {
            std::vector<std::string> x;
            // The element reader says only whether the type fits; read_list() adds the index and
            // description of the bad element to the message.
            got = read_list(v, x, [](const json& e, std::string& s) {
                if (e.is_string()) s = e.get<std::string>();
                return e.is_string();
            });
            if (got.empty()) out = std::move(x);
            break;
        }
        case FieldKind::FloatList: {
            std::vector<float> x;
            if (got = read_list(v, x, [](const json& e, float& n) { return read_float(e, n); }); got.empty())
                out = std::move(x);
            break;
        }
        case FieldKind::IntList: {
            std::vector<int> x;
            if (got = read_list(v, x, [](const json& e, int& n) { return read_int(e, n); }); got.empty())
                out = std::move(x);
            break;
        }
        default:
            break;
    }
    return got.empty() ? std::string() : "expected " + expected(kind) + ", got " + got;
}

// Turns names into indices of the plan's materials right away, so every material must be in place
// before the first object is read.
std::string Compiler::convert_materials(const json& v, FieldKind kind, ScenePlan::Value& out) const {
    const bool list = kind == FieldKind::MaterialList;
    if (list ? !v.is_array() : !(v.is_null() || v.is_string()))
        return "expected " + expected(kind) + ", got " + describe(v);
    ScenePlan::MaterialPicks picks;
    // A single value is wrapped in a list of one, so both kinds share the loop. Null becomes -1,
    // meaning no material, for a single pick; inside a list it is refused by the string test
    // below.
    for (const json& name : list ? v : json::array({v})) {
        if (name.is_null() && !list) {
            picks.materials.push_back(-1);
            continue;
        }
        if (!name.is_string()) return "expected " + expected(kind) + ", got list holding " + describe(name);
        auto it = material_index_.find(name.get<std::string>());
        if (it == material_index_.end()) return "unknown material " + in_quotes(name.get<std::string>());
        picks.materials.push_back(it->second);
    }
    out = std::move(picks);
    return {};
}

// Collects the paths without looking them up. Null and "" both mean no target, and unlike in a
// material list they are allowed inside a list.
std::string Compiler::convert_refs(const json& v, FieldKind kind, ScenePlan::Value& out,
                                   std::vector<std::optional<std::string>>& paths) {
    const bool list = kind == FieldKind::RefList;
    if (list ? !v.is_array() : !(v.is_null() || v.is_string()))
        return "expected " + expected(kind) + ", got " + describe(v);
    for (const json& p : list ? v : json::array({v})) {
        if (!(p.is_null() || p.is_string()))
            return "expected " + expected(kind) + ", got list holding " + describe(p);
        if (p.is_string() && !p.get_ref<const std::string&>().empty()) {
            paths.emplace_back(p.get<std::string>());
        } else {
            paths.emplace_back(std::nullopt);
        }
    }
    // One slot for each path, all at -1. resolve_refs() fills them by position, and a slot for an
    // empty reference stays -1.
    out = ScenePlan::Targets{std::vector<int>(paths.size(), -1)};
    return {};
}

// Returns the plan object at `path` seen from object `from`, or -1 with the reason.
int Compiler::resolve(const std::string& path, int from, std::string& why) const {
    // Finds a direct child by name, with -1 as parent meaning the scene's top level. When siblings
    // share a name, the first in file order is found. Failure is -2 because -1 is already taken.
    auto child = [&](int parent, std::string_view name) {
        const auto& list = parent == -1 ? scene_roots_ : nodes_[static_cast<std::size_t>(parent)].children;
        for (int i : list) {
            if (plan->objects[static_cast<std::size_t>(i)].name == name) return i;
        }
        return -2;  // no such object
    };
    std::string_view rest = path;
    int at;
    // Reading the first character relies on the path not being empty; convert_refs() has turned
    // empty strings into nullopt, which are never looked up.
    if (path[0] == '/' || path[0] == '#') {
        at = path[0] == '/' ? -1 : plan->templates_root;
        rest.remove_prefix(1);
        if (at == -1 && path[0] == '#') return why = "points nowhere (the scene has no templates)", -1;
    } else if (path == "." || path == ".." || path.rfind("./", 0) == 0 || path.rfind("../", 0) == 0) {
        at = from;
    } else {
        why = "must start with \"/\" (scene), \"#\" (template), \"./\" or \"../\" (relative)";
        return -1;
    }
    // "." and ".." are steps only in paths that begin with a dot; after "/" or "#" they are looked
    // up as ordinary names.
    const bool relative = path[0] == '.';
    // Takes one step per round. From "/A/B", the path "../C" first moves to A and then to its
    // child C. A trailing slash leaves an empty last step, which matches nothing since objects
    // need a name.
    while (true) {
        const std::size_t slash = rest.find('/');
        const std::string_view step = rest.substr(0, slash);
        if (relative && step == ".") {
        } else if (relative && step == "..") {
            at = at < 0 ? -2 : plan->objects[static_cast<std::size_t>(at)].parent;
            // A top object has parent -1 and a template has the holder as parent; both count as
            // having nothing above. A relative path therefore cannot go from one top object to
            // another and has to use "/Name".
            if (at < 0 || at == plan->templates_root) at = -2;  // above a root
        } else {
            at = child(at, step);
        }
        if (at == -2) return why = "points nowhere", -1;
        if (slash == std::string_view::npos) break;
        rest.remove_prefix(slash + 1);
    }
    if (at == plan->templates_root) return why = "points nowhere", -1;
    return at;
}

// A component reference is checked before any object exists: a spare instance of each candidate type
// answers the field's type test, so a derived component passes too.
Component& Compiler::prototype(const ComponentType& type) {
    // One instance per type is made on first use and kept for the rest of the load, as many
    // references may test the same type.
    auto& slot = prototypes_[&type];
    if (!slot) slot = type.create();
    return *slot;
}

// Runs once, after the last object is added. Each path is checked by itself, so one bad path in a
// list does not hide the others.
void Compiler::resolve_refs() {
    for (const PendingRef& r : refs_) {
        auto& component = plan->objects[static_cast<std::size_t>(r.object)].components[r.component];
        auto& field = component.fields[r.field];
        const FieldInfo& f = *field.field;
        // The value surely holds Targets: only reference kinds are queued, and convert_refs() gave
        // them that alternative.
        auto& targets = std::get<ScenePlan::Targets>(field.value).objects;
        const std::string where = nodes_[static_cast<std::size_t>(r.object)].path;
        const std::string what = component.type->name() + "." + f.name + ": reference ";
        for (std::size_t i = 0; i < r.paths.size(); ++i) {
            if (!r.paths[i]) continue;
            std::string why;
            const int target = resolve(*r.paths[i], r.object, why);
            if (target < 0) {
                fail(r.file, where, what + in_quotes(*r.paths[i]) + " " + why);
                continue;
            }
            // The target object must hold at least one component that the field accepts. The plan
            // stores only the object's index, not which component matched.
            if (f.targets_component) {
                const auto& held = plan->objects[static_cast<std::size_t>(target)].components;
                const bool found = std::any_of(
                    held.begin(), held.end(),
                    [&](const ScenePlan::ComponentSpec& c) { return f.accepts(&prototype(*c.type)); });
                if (!found) {
                    fail(r.file, where,
                         what + in_quotes(*r.paths[i]) + ": object " +
                             nodes_[static_cast<std::size_t>(target)].path + " has no " +
                             f.target_type().name() + " component");
                    continue;
                }
            }
            targets[i] = target;
        }
    }
}

// Runs one load with a fresh Compiler. An exception thrown on the way becomes one more message
// beside those already collected, so callers get a failed result instead of the exception.
template <class Run>
LoadResult<std::shared_ptr<const ScenePlan>> compile(const TypeRegistry& types, const fs::path& root,
                                                     Run run) {
    Compiler compiler(types, root);
    try {
        run(compiler);
    } catch (const std::exception& e) {
        compiler.errors.push_back(std::string("scene load failed: ") + e.what());
    }
    if (!compiler.errors.empty())
        return LoadResult<std::shared_ptr<const ScenePlan>>::failure(compiler.errors);
    return LoadResult<std::shared_ptr<const ScenePlan>>::success(std::move(compiler.plan));
}

}  // namespace

SceneLoader::SceneLoader(const TypeRegistry& types, std::filesystem::path data_root)
    : types_(types), data_root_(std::move(data_root)) {}

LoadResult<std::shared_ptr<const ScenePlan>> SceneLoader::load_file(const std::string& file) const {
    // Include targets are normalised the same way, so "a/../main.json" becomes "main.json" and an
    // include of main.json from within is recognised as a cycle.
    const std::string name = fs::path(file).lexically_normal().generic_string();
    return compile(types_, data_root_, [&](Compiler& c) {
        // Null needs no handling here: read() has recorded the reason, and that alone makes the
        // load fail.
        if (const json* doc = c.read(name, "")) c.compile_scene(*doc, name);
    });
}

// `name` stands in for a file name in messages, and its folder is the base for the text's
// includes, so it should be written relative to the data folder when the text has any.
LoadResult<std::shared_ptr<const ScenePlan>> SceneLoader::load_string(std::string_view text,
                                                                      const std::string& name) const {
    return compile(types_, data_root_, [&](Compiler& c) {
        if (auto doc = c.parse(text, name)) c.compile_scene(*doc, name);
    });
}

// The engine is touched only after the whole text has compiled without errors; on failure nothing
// has been built.
LoadResult<BuiltScene> load_objects_from_string(Engine& engine, std::string_view text,
                                                const std::string& name,
                                                const std::filesystem::path& data_root) {
    auto plan = SceneLoader(engine.types(), data_root).load_string(text, name);
    if (!plan) return LoadResult<BuiltScene>::failure(plan.errors());
    return LoadResult<BuiltScene>::success(plan.value()->build(engine));
}

// Reads and checks the file now, but gives the engine a builder made from the plan instead of
// building the objects here. The result is the number add_scene() returns.
LoadResult<int> add_scene_file(Engine& engine, const std::filesystem::path& data_root,
                               const std::string& file) {
    auto plan = SceneLoader(engine.types(), data_root).load_file(file);
    if (!plan) return LoadResult<int>::failure(plan.errors());
    return LoadResult<int>::success(engine.add_scene(scene_builder(plan.value())));
}

}  // namespace fr
