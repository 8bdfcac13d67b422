/*
 * Keeps click bindings as rows spread over three lists and resolves a row against the target's
 * live components only when it runs. add_binding pads the lists so that the parts of a new row
 * share one index. run_bindings passes each row to run_binding, which splits the call, finds the
 * component and operation, and invokes it. Problems go to the log, so the next row still gets its
 * turn.
 */
#include "engine/ui/button.hpp"

#include <exception>

#include "engine/core/engine.hpp"

namespace fr {

FR_DEFINE_COMPONENT(Button) {
    type.name("Button").order(0);
    type.field("interactable", &Button::interactable);
    type.field("onClickTargets", &Button::onClickTargets);
    type.field("onClickCalls", &Button::onClickCalls);
    type.field("onClickArguments", &Button::onClickArguments);
}

void Button::add_binding(GameObject& target, std::string call, std::string argument) {
    // Keep the three lists aligned with the call being added.
    onClickTargets.resize(onClickCalls.size());
    // With two calls and no targets stored, the resize leaves two null references, so this target
    // lands at index 2, where its call will go.
    onClickTargets.emplace_back(&target);
    if (!argument.empty()) {
        onClickArguments.resize(onClickCalls.size());
        onClickArguments.push_back(std::move(argument));
    }
    // Appended last, because both resizes above need the count without this call.
    onClickCalls.push_back(std::move(call));
}

bool Button::clickable() const {
    return interactable && is_active_and_enabled();
}

void Button::warn(const std::string& call, const std::string& problem) {
    engine().log().warning("Button \"" + game_object().name() + "\": " + call + ": " + problem);
}

void Button::run_bindings() {
    // Copies: a called operation may edit this button's bindings.
    const auto targets = onClickTargets;
    const auto calls = onClickCalls;
    const auto arguments = onClickArguments;
    for (std::size_t i = 0; i < calls.size(); ++i) {
        run_binding(i < targets.size() ? targets[i] : Ref<GameObject>(), calls[i],
                    i < arguments.size() ? arguments[i] : std::string());
    }
}

void Button::run_binding(const Ref<GameObject>& target, const std::string& call,
                         const std::string& argument) {
    if (!target || target->destroy_pending()) return warn(call, "the target object is missing");
    const auto dot = call.find('.');
    // "Door.Open" gives type "Door" and operation "Open"; "Open" alone leaves the type empty and
    // matches on the operation only.
    const std::string type_name = dot == std::string::npos ? std::string() : call.substr(0, dot);
    const std::string op_name = dot == std::string::npos ? call : call.substr(dot + 1);

    Component* component = nullptr;
    const OperationInfo* op = nullptr;
    for (const auto& c : target->components()) {
        if (c->destroy_pending()) continue;
        const ComponentType& t = c->component_type();
        if (!type_name.empty() && t.name() != type_name) continue;
        component = c.get();
        op = t.operation(op_name);
        // With a type given, the first live component of that type ends the search even if it
        // lacks the operation.
        if (op || !type_name.empty()) break;
    }
    if (!type_name.empty() && !component) {
        return warn(call, "\"" + target->name() + "\" has no " + type_name);
    }
    // A non-null op was found in the same pass that set component, so component is not null past
    // this check.
    if (!op) return warn(call, "no such operation");
    try {
        if (!op->call(*component, argument)) warn(call, "cannot use the argument \"" + argument + "\"");
    } catch (const std::exception& e) {
        engine().log().error("Button \"" + game_object().name() + "\": " + call + " failed: " + e.what());
    }
}

}  // namespace fr
