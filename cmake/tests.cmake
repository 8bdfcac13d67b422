# The GoogleTest suites: one binary per folder of tests/, mirroring src/, plus the shared test support.
enable_testing()

# tests/support: the builders and checks several suites share; the window harness apart, as it links the
# desktop host.
add_library(fr_test_support STATIC ${CMAKE_SOURCE_DIR}/tests/support/scene_contract.cpp)
target_include_directories(fr_test_support PUBLIC ${CMAKE_SOURCE_DIR}/tests)
target_link_libraries(fr_test_support PUBLIC fr_game fr_content GTest::gtest GTest::gmock Threads::Threads)
add_library(fr_test_window STATIC ${CMAKE_SOURCE_DIR}/tests/support/render_run.cpp)
target_link_libraries(fr_test_window PUBLIC fr_test_support fr_desktop)

# frostrun_tests(NAME DIR LIBS...): test_NAME from tests/DIR/*.cpp, run by ctest as NAME.
function(frostrun_tests name dir)
  set(folder ${CMAKE_SOURCE_DIR}/tests/${dir})
  file(GLOB sources CONFIGURE_DEPENDS ${folder}/*.cpp)
  if(NOT sources)
    message(FATAL_ERROR "tests ${name}: no .cpp files in tests/${dir}")
  endif()
  add_executable(test_${name} ${sources})
  target_include_directories(test_${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests)
  target_link_libraries(test_${name} PRIVATE ${ARGN} GTest::gtest GTest::gtest_main GTest::gmock Threads::Threads)
  add_test(NAME ${name} COMMAND test_${name} --gtest_brief=1)
  set_tests_properties(${name} PROPERTIES ENVIRONMENT "FROSTRUN_SOURCE_DIR=${CMAKE_SOURCE_DIR}")
endfunction()

foreach(lib base input core path tween physics media ui sdk)
  frostrun_tests(engine_${lib} engine/${lib} fr_engine_${lib})
endforeach()
frostrun_tests(content content fr_content fr_test_support)
foreach(sub economy fx audio flow services level ui player)
  frostrun_tests(game_${sub} game/${sub} fr_game fr_test_support)
endforeach()
frostrun_tests(session session fr_session)
frostrun_tests(autopilot autopilot fr_autopilot)

# The renderer's and the window's suites play the real executable or drive its window.
frostrun_tests(render render fr_render fr_test_window)
frostrun_tests(hosts_desktop hosts/desktop fr_desktop fr_test_window)
foreach(suite render hosts_desktop)
  target_compile_definitions(test_${suite} PRIVATE FROSTRUN_EXE="$<TARGET_FILE:frostrun>")
  add_dependencies(test_${suite} frostrun)
endforeach()

# End-to-end: the real scene in-process, and the real executable.
frostrun_tests(e2e e2e fr_desktop fr_test_support)
target_compile_definitions(test_e2e PRIVATE FROSTRUN_EXE="$<TARGET_FILE:frostrun>"
                                            FROSTRUN_DATA="${CMAKE_SOURCE_DIR}/data")
add_dependencies(test_e2e frostrun)
