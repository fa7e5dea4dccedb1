# pd_add_fuzz_test(<name> SOURCES ... [LIBS ...] [ITERATIONS n] [SEEDS path ...])
# Builds a fuzz target (LLVMFuzzerTestOneInput, optional PdFuzzSeeds) with the
# project's deterministic driver and registers it as a test labelled "fuzz".
# It runs in every build; in the sanitizer build it is what finds
# out-of-bounds accesses.  PD_FUZZ_SECONDS in the test's environment gives
# every target a time budget beyond its fixed inputs (scripts/test.sh sets it
# for the sanitizer run).
function(pd_add_fuzz_test name)
  cmake_parse_arguments(F "" "ITERATIONS" "SOURCES;LIBS;SEEDS" ${ARGN})
  if(NOT F_ITERATIONS)
    set(F_ITERATIONS 20000)
  endif()
  add_executable(fuzz_${name} ${F_SOURCES} ${PROJECT_SOURCE_DIR}/tests/support/fuzz_driver.cpp)
  target_link_libraries(fuzz_${name} PRIVATE ${F_LIBS})
  add_test(NAME fuzz_${name} COMMAND fuzz_${name} ${F_ITERATIONS} ${F_SEEDS})
  set_tests_properties(fuzz_${name} PROPERTIES LABELS fuzz)
endfunction()
