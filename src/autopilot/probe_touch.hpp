// probe_touches: whether the autopilot's probe (a capsule) meets a shape, the same answer as
// physics::overlap gives, found cheaper for the boxes most of the track is made of.
//
// The exact capsule-box test minimises the distance over the pieces of the segment, which costs
// hundreds of instructions; a probe slid sideways across a box is mostly plainly clear of it or plainly
// in it. So a box is first tested in its own frame for a sure miss (on one axis the whole segment lies
// further out than the radius) and a sure touch (some point of the segment lies inside the box widened
// by the radius across one face only). Both keep a margin well above the rounding of the exact test, so
// they never answer where it would answer otherwise; what neither settles goes to the exact test.
//
// A slide that meets nothing is the dearest to settle probe by probe; the slide as a whole (the four ends
// of its first and last probes bound it on every axis) is often plainly clear of a box on one axis.
#pragma once

#include "engine/physics/shapes.hpp"

namespace fr {

bool probe_touches(const physics::Capsule& probe, const physics::Shape& shape);

// Whether every probe on the way from `first` to `last` (the same capsule slid straight across) plainly
// misses a box: on one of the box's axes all of them lie out past a face by more than the radius and a
// margin far above any rounding, so probe_touches() finds each of them clear. False says nothing.
bool sweep_misses(const physics::Capsule& first, const physics::Capsule& last, const physics::Shape& shape);

}  // namespace fr
