# Everything that exists links into fr_everything, which the executable and the benchmarks use.
add_library(fr_everything INTERFACE)
foreach(lib platform_base platform_input platform_core platform_path platform_tween platform_physics
            platform_media platform_ui platform_sdk content game)
  if(TARGET fr_${lib})
    target_link_libraries(fr_everything INTERFACE fr_${lib})
  endif()
endforeach()

frostrun_module(app src/app everything)
target_compile_definitions(fr_app PRIVATE FROSTRUN_DEFAULT_ASSET_DIR="${CMAKE_SOURCE_DIR}/data")
# The window, renderer and sound (src/render), and the render tests, which play the real executable.
if(TARGET fr_render)
  target_link_libraries(fr_app PUBLIC fr_render)
  if(TARGET test_render)
    target_link_libraries(test_render PRIVATE fr_app)
    target_compile_definitions(test_render PRIVATE FROSTRUN_EXE="$<TARGET_FILE:frostrun>")
  endif()
endif()

add_executable(frostrun src/app/entry/desktop_main.cpp)
target_link_libraries(frostrun PRIVATE fr_app)
if(TARGET test_render)
  add_dependencies(test_render frostrun)
endif()

if(FROSTRUN_BENCH)
  file(GLOB bench_sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/bench/*.cpp)
  foreach(src ${bench_sources})
    get_filename_component(name ${src} NAME_WE)
    add_executable(${name} ${src})
    target_link_libraries(${name} PRIVATE fr_app benchmark::benchmark benchmark::benchmark_main)
  endforeach()
endif()

# End-to-end tests: the real scene in-process, and the real executable.
file(GLOB e2e_sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/e2e/*.cpp)
if(e2e_sources)
  add_executable(test_e2e ${e2e_sources})
  target_include_directories(test_e2e PRIVATE ${CMAKE_SOURCE_DIR}/tests)
  target_link_libraries(test_e2e PRIVATE fr_app GTest::gtest GTest::gtest_main GTest::gmock Threads::Threads)
  target_compile_definitions(test_e2e PRIVATE FROSTRUN_EXE="$<TARGET_FILE:frostrun>"
                                              FROSTRUN_DATA="${CMAKE_SOURCE_DIR}/data")
  add_dependencies(test_e2e frostrun)
  add_test(NAME e2e COMMAND test_e2e --gtest_brief=1)
endif()
