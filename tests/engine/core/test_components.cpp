/*
 * Describes both recorders to the engine by name and fields; order -100 puts EarlyRecorder ahead
 * of Recorder, which sets no order.
 */
#include "test_components.hpp"

namespace fr::test {

FR_DEFINE_COMPONENT(Recorder) {
    type.name("Recorder");
    type.field("label", &Recorder::label);
    type.field("target", &Recorder::target);
    type.field("partner", &Recorder::partner);
    type.field("list", &Recorder::list);
}

FR_DEFINE_COMPONENT(EarlyRecorder) {
    type.name("EarlyRecorder").order(-100);
    type.field("label", &Recorder::label);
}

}  // namespace fr::test
