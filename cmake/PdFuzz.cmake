# pd_add_fuzz_test(<name> SOURCES ... [LIBS ...] [ITERATIONS n] [SEEDS path ...] [DICT file])
# Builds a fuzz target (LLVMFuzzerTestOneInput, optional PdFuzzSeeds) with the
# project's deterministic driver and registers it as a test labelled "fuzz".
# It runs in every build; in the sanitizer build it is what finds
# out-of-bounds accesses.  PD_FUZZ_SECONDS in the test's environment gives
# every target a time budget beyond its fixed inputs (scripts/test.sh sets it
# for the sanitizer run).  ITERATIONS is sized so that the fixed inputs take
# a few seconds under the sanitizers and the budget goes on from there.
# DICT names a dictionary of the input's words (libFuzzer's format), whose
# tokens the mutations put into inputs.
#
# With -DPD_LIBFUZZER=ON (clang only) the targets are built for clang's
# libFuzzer instead: its own main, coverage-guided, with the targets' seeds
# (PdFuzzSeeds and the SEEDS files and folders) written into a corpus folder
# at start (tests/support/fuzz_driver_libfuzzer.cpp); the test runs
# ITERATIONS inputs.
#
# Every library, module and program of that build is compiled for coverage
# (-fsanitize=fuzzer-no-link), so libFuzzer is guided by the code under test
# and not by the harness alone.  With PD_SANITIZE the sanitizer runtime is
# clang's shared one (the modules link with --no-undefined and each would
# otherwise need its own copy), found through the programs' run path.
option(PD_LIBFUZZER "Build the fuzz targets for clang's libFuzzer" OFF)
if(PD_LIBFUZZER AND NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  message(FATAL_ERROR "PD_LIBFUZZER needs clang (CXX=clang++)")
endif()
if(PD_LIBFUZZER)
  add_compile_options($<$<COMPILE_LANGUAGE:C,CXX>:-fsanitize=fuzzer-no-link>)
  if(PD_SANITIZE)
    execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=libclang_rt.asan-x86_64.so
                    OUTPUT_VARIABLE _pd_asan_rt OUTPUT_STRIP_TRAILING_WHITESPACE)
    get_filename_component(_pd_asan_rt_dir "${_pd_asan_rt}" DIRECTORY)
    add_link_options(-shared-libsan -Wl,-rpath,${_pd_asan_rt_dir})
  endif()
endif()

function(pd_add_fuzz_test name)
  cmake_parse_arguments(F "" "ITERATIONS;DICT" "SOURCES;LIBS;SEEDS" ${ARGN})
  set(dictArgs)
  if(NOT F_ITERATIONS)
    set(F_ITERATIONS 20000)
  endif()
  if(PD_LIBFUZZER)
    add_executable(fuzz_${name} ${F_SOURCES} ${PROJECT_SOURCE_DIR}/tests/support/fuzz_driver_libfuzzer.cpp)
    target_compile_options(fuzz_${name} PRIVATE -fsanitize=fuzzer)
    target_link_options(fuzz_${name} PRIVATE -fsanitize=fuzzer)
    target_link_libraries(fuzz_${name} PRIVATE ${F_LIBS})
    string(REPLACE ";" "\\;" seedList "${F_SEEDS}")
    if(F_DICT)
      set(dictArgs -dict=${F_DICT})
    endif()
    add_test(NAME fuzz_${name} COMMAND fuzz_${name} -runs=${F_ITERATIONS} -seed=12345 ${dictArgs})
    set_tests_properties(fuzz_${name} PROPERTIES LABELS fuzz ENVIRONMENT "PD_FUZZ_SEED_FILES=${seedList}")
    return()
  endif()
  # The driver is compiled once, into an object library every target links.
  if(NOT TARGET pd_fuzz_driver)
    add_library(pd_fuzz_driver OBJECT ${PROJECT_SOURCE_DIR}/tests/support/fuzz_driver.cpp)
  endif()
  add_executable(fuzz_${name} ${F_SOURCES})
  target_link_libraries(fuzz_${name} PRIVATE pd_fuzz_driver ${F_LIBS})
  if(F_DICT)
    set(dictArgs --dict ${F_DICT})
  endif()
  add_test(NAME fuzz_${name} COMMAND fuzz_${name} ${F_ITERATIONS} ${dictArgs} ${F_SEEDS})
  set_tests_properties(fuzz_${name} PROPERTIES LABELS fuzz)
endfunction()
