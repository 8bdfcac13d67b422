# libFuzzer harnesses (tests/fuzz/fuzz_*.cpp), with -DFROSTRUN_FUZZ=ON and clang only. Everything in
# this build is compiled with coverage for the fuzzer and with ASan and UBSan, so it is a build folder
# of its own (.ci/run uses build-fuzz).
option(FROSTRUN_FUZZ "Build the libFuzzer harnesses under tests/fuzz (clang)" OFF)
if(FROSTRUN_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "FROSTRUN_FUZZ needs clang: -DCMAKE_CXX_COMPILER=clang++")
  endif()
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer
                      -fno-sanitize-recover=all)
  add_link_options(-fsanitize=address,undefined)
endif()

function(frostrun_fuzzers)
  if(NOT FROSTRUN_FUZZ)
    return()
  endif()
  file(GLOB fuzz_sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/fuzz/fuzz_*.cpp)
  add_custom_target(fuzzers)
  foreach(src ${fuzz_sources})
    get_filename_component(name ${src} NAME_WE)
    add_executable(${name} ${src})
    target_link_libraries(${name} PRIVATE fr_desktop fr_test_support)
    target_link_options(${name} PRIVATE -fsanitize=fuzzer)
    add_dependencies(fuzzers ${name})
  endforeach()
endfunction()
