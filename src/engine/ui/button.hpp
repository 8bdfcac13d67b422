// Button: a control that calls named operations of game components when clicked.
//
// Each on-click binding is a target object, a call "Type.Operation" (or just "Operation": the first
// component on the target that has it) and an optional argument text, resolved at click time through the
// target's components and their ComponentType operations. The bindings are three parallel lists, because a
// scene field cannot hold a structure or a reference to "any component": `onClickTargets`,
// `onClickCalls` and `onClickArguments` (shorter than the calls: the rest take no argument). A click runs
// the bindings in order; a binding that cannot run logs a warning naming the button and the call, and
// the others still run.
#pragma once

#include <string>
#include <vector>

#include "engine/core/component.hpp"

namespace fr {

class Button : public Component {
    FR_COMPONENT(Button)
public:
    bool interactable = true;
    std::vector<Ref<GameObject>> onClickTargets;
    std::vector<std::string> onClickCalls;
    std::vector<std::string> onClickArguments;

    void add_binding(GameObject& target, std::string call, std::string argument = {});
    std::size_t binding_count() const { return onClickCalls.size(); }

    // Active in hierarchy, enabled and interactable.
    bool clickable() const;
    // Runs every binding in order (no clickable check; the event system does that).
    void run_bindings();

private:
    void run_binding(const Ref<GameObject>& target, const std::string& call, const std::string& argument);
    void warn(const std::string& call, const std::string& problem);
};

}  // namespace fr
