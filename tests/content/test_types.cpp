/*
 * Describes four test components to the type system, tying each listed member to a text name
 * through a member pointer. The FR_DEFINE_COMPONENT blocks hold those descriptions, and
 * register_test_types adds the types to whichever registry the caller passes in.
 */
#include "test_types.hpp"

namespace fr::test {

FR_DEFINE_COMPONENT(Probe) {
    type.name("Probe");
    type.field("flag", &Probe::flag);
    type.field("count", &Probe::count);
    type.field("mode", &Probe::mode);
    type.field("speed", &Probe::speed);
    type.field("money", &Probe::money);
    type.field("label", &Probe::label);
    type.field("v2", &Probe::v2);
    type.field("v3", &Probe::v3);
    type.field("v4", &Probe::v4);
    type.field("turn", &Probe::turn);
    type.field("tint", &Probe::tint);
    type.field("mask", &Probe::mask);
    type.field("target", &Probe::target);
    type.field("partner", &Probe::partner);
    type.field("points", &Probe::points);
    type.field("material", &Probe::material);
    type.field("materials", &Probe::materials);
    type.field("words", &Probe::words);
    type.field("weights", &Probe::weights);
    type.field("counts", &Probe::counts);
}

FR_DEFINE_COMPONENT(Marker) {
    type.name("Marker");
}

FR_DEFINE_COMPONENT(SpecialMarker) {
    type.name("SpecialMarker");
}

FR_DEFINE_COMPONENT(Needy) {
    type.name("Needy");
    // Of Needy's three fields only this one is marked required; the single marker and the marker
    // list are registered without that mark.
    type.field("must", &Needy::must).required();
    type.field("marker", &Needy::marker);
    type.field("markers", &Needy::markers);
}

void register_test_types(TypeRegistry& registry) {
    registry.add<Probe>();
    registry.add<Marker>();
    registry.add<SpecialMarker>();
    registry.add<Needy>();
}

}  // namespace fr::test
