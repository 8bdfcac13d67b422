/*
 * Registers Probe's operations by name, so that a binding such as "Probe.Add" finds its member
 * function.
 */
#include "ui_fixture.hpp"

namespace fr::test {

FR_DEFINE_COMPONENT(Probe) {
    type.name("Probe");
    type.operation("Ping", &Probe::Ping);
    type.operation("Add", &Probe::Add);
    type.operation("Say", &Probe::Say);
    type.operation("Boom", &Probe::Boom);
}

}  // namespace fr::test
