# Run by pd_gtest_suites (PdGTest.cmake) after a test program is linked:
#   cmake -D EXE=... -D PREFIX=... -D WORKDIR=... -D TIMEOUT=... -D OUT=... -P PdGTestSuites.cmake
# Lists the program's tests and writes one add_test per suite into OUT.
# The tools a test runs keep no state between runs (PD_STATE_DIR=:memory:)
# unless the test gives them a state folder of its own.
# Listing runs no test: in the sanitizer build the leak check at exit is
# left out of it (the tests themselves run with it).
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
set(script "")
set(count 0)
foreach(line IN LISTS lines)
  # A suite's line starts in the first column and ends in its name and a
  # dot (a typed or parameterised suite adds a comment); test lines are
  # indented.
  if(line MATCHES "^([A-Za-z0-9_/]+)\\.( *#.*)?$")
    set(suite ${CMAKE_MATCH_1})
    if(suite MATCHES "^DISABLED_")
      continue()
    endif()
    string(APPEND script
        "add_test([==[${PREFIX}${suite}]==] [==[${EXE}]==] [==[--gtest_filter=${suite}.*]==])\n"
        "set_tests_properties([==[${PREFIX}${suite}]==] PROPERTIES WORKING_DIRECTORY [==[${WORKDIR}]==]"
        " ENVIRONMENT [==[PD_STATE_DIR=:memory:]==])\n")
    math(EXPR count "${count} + 1")
  endif()
endforeach()
if(count EQUAL 0)
  message(FATAL_ERROR "${EXE} lists no test suite:\n${output}")
endif()
file(WRITE ${OUT} "${script}")
