# pd_gtest_suites(<target> [TEST_PREFIX p] [DISCOVERY_TIMEOUT s] [WORKING_DIRECTORY d]
#                 [SPLIT_SUITES Suite...])
# Registers a GoogleTest program with ctest as one test per test suite
# ("<prefix><Suite>", running the program with --gtest_filter=<Suite>.*).
# The suites are listed by running the program once after it is linked
# (--gtest_list_tests), as gtest_discover_tests does for single tests.
# A suite named in SPLIT_SUITES is registered as one test per test instead
# ("<prefix><Suite>.<Test>"): a long suite's tests then run side by side
# rather than one after another in one process, so that it does not hold
# up the end of a run on few cores.  `ctest -R <prefix><Suite>` still runs
# the whole suite.  Listing fails when a named suite is not in the program.
#
# One process per suite rather than per test: under the sanitizers every
# process start costs the runtime's set-up and the leak check at exit, which
# for a short test is most of its time.  The tests of a suite share one
# process, as they do when the program is run by hand; a failure names its
# test in the output.  `ctest -R <prefix><Suite>` runs one suite; one test is
# run with the program itself (--gtest_filter=Suite.Test).
set(_PD_GTEST_SUITES_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/PdGTestSuites.cmake)

function(pd_gtest_suites target)
  cmake_parse_arguments(G "" "TEST_PREFIX;DISCOVERY_TIMEOUT;WORKING_DIRECTORY;DISCOVERY_MODE" "SPLIT_SUITES" ${ARGN})
  if(NOT G_WORKING_DIRECTORY)
    set(G_WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
  endif()
  if(NOT G_DISCOVERY_TIMEOUT)
    set(G_DISCOVERY_TIMEOUT 60)
  endif()
  set(tests_file ${CMAKE_CURRENT_BINARY_DIR}/${target}_suites.cmake)
  string(REPLACE ";" "," split "${G_SPLIT_SUITES}")
  add_custom_command(TARGET ${target} POST_BUILD
      BYPRODUCTS ${tests_file}
      COMMAND ${CMAKE_COMMAND} -D EXE=$<TARGET_FILE:${target}> -D PREFIX=${G_TEST_PREFIX}
              -D WORKDIR=${G_WORKING_DIRECTORY} -D TIMEOUT=${G_DISCOVERY_TIMEOUT}
              -D OUT=${tests_file} -D SPLIT=${split} -P ${_PD_GTEST_SUITES_SCRIPT}
      VERBATIM)
  set(include_file ${CMAKE_CURRENT_BINARY_DIR}/${target}_suites_include.cmake)
  file(WRITE ${include_file}
      "if(EXISTS \"${tests_file}\")\n"
      "  include(\"${tests_file}\")\n"
      "else()\n"
      "  add_test(${target}_NOT_BUILT ${target}_NOT_BUILT)\n"
      "endif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${include_file})
endfunction()
