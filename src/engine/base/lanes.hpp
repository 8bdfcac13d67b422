// Lanes: four floats worked on at once, through the compiler's vector types (gcc and clang; wasm
// without SIMD lowers them to plain float operations).
//
// Each lane does exactly the IEEE operation the scalar code would do on it, and the build fuses no
// multiply-adds, so code written with lanes keeps the bits of its scalar form in fewer instructions.
#pragma once

namespace fr {

typedef float Lanes __attribute__((vector_size(16)));

}  // namespace fr
