# Run by pd_gtest_suites (PdGTest.cmake) after a test program is linked:
#   cmake -D EXE=... -D PREFIX=... -D WORKDIR=... -D TIMEOUT=... -D OUT=... [-D SPLIT=A,B] -P PdGTestSuites.cmake
# Lists the program's tests and writes one add_test per suite into OUT
# (one per test for the suites SPLIT names, comma-separated).
# The tools a test runs keep no state between runs (PD_STATE_DIR=:memory:)
# unless the test gives them a state folder of its own.
# Listing runs no test: in the sanitizer build the leak check at exit is
# left out of it (the tests themselves run with it).
cmake_minimum_required(VERSION 3.25)
set(ENV{ASAN_OPTIONS} "detect_leaks=0")
execute_process(COMMAND ${EXE} --gtest_list_tests
                WORKING_DIRECTORY ${WORKDIR}
                TIMEOUT ${TIMEOUT}
                OUTPUT_VARIABLE output
                RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "Listing the tests of ${EXE} failed (${result}):\n${output}")
endif()

string(REPLACE ";" "" output "${output}")
string(REPLACE "\n" ";" lines "${output}")
# Suites registered one test per test (SPLIT, comma-separated).
string(REPLACE "," ";" split_suites "${SPLIT}")
set(script "")
set(count 0)
set(split_found "")
set(suite "")
set(split OFF)
macro(pd_add_entry name filter)
  string(APPEND script
      "add_test([==[${PREFIX}${name}]==] [==[${EXE}]==] [==[--gtest_filter=${filter}]==])\n"
      "set_tests_properties([==[${PREFIX}${name}]==] PROPERTIES WORKING_DIRECTORY [==[${WORKDIR}]==]"
      " ENVIRONMENT [==[PD_STATE_DIR=:memory:]==])\n")
  math(EXPR count "${count} + 1")
endmacro()
foreach(line IN LISTS lines)
  # A suite's line starts in the first column and ends in its name and a
  # dot (a typed or parameterised suite adds a comment); test lines are
  # indented (a parameterised test adds a comment).
  if(line MATCHES "^([A-Za-z0-9_/]+)\\.( *#.*)?$")
    set(suite ${CMAKE_MATCH_1})
    set(split OFF)
    if(suite MATCHES "^DISABLED_")
      set(suite "")
    elseif(suite IN_LIST split_suites)
      set(split ON)
      list(APPEND split_found ${suite})
    else()
      pd_add_entry(${suite} "${suite}.*")
    endif()
  elseif(split AND line MATCHES "^  ([A-Za-z0-9_/]+)( *#.*)?$")
    set(test ${CMAKE_MATCH_1})
    if(NOT test MATCHES "^DISABLED_")
      pd_add_entry(${suite}.${test} "${suite}.${test}")
    endif()
  endif()
endforeach()
if(count EQUAL 0)
  message(FATAL_ERROR "${EXE} lists no test suite:\n${output}")
endif()
foreach(s IN LISTS split_suites)
  if(NOT s IN_LIST split_found)
    message(FATAL_ERROR "${EXE} has no test suite ${s} (SPLIT_SUITES)")
  endif()
endforeach()
file(WRITE ${OUT} "${script}")
