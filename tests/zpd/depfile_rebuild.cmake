# A description is compiled again when only a file it includes changes.
# Builds a small project that compiles main.zpds (which includes part.zpds)
# with pd_compile_zpd, changes part.zpds alone, builds again and checks that
# the output was rewritten with the new text; a third build has nothing to do.
#
#   cmake -DZPDC=<zpdc> -DPD_ZPD_CMAKE=<cmake/PdZpd.cmake> -DWORK=<dir>
#         -DGENERATOR=<generator> -P depfile_rebuild.cmake
foreach(v ZPDC PD_ZPD_CMAKE WORK GENERATOR)
  if(NOT DEFINED ${v})
    message(FATAL_ERROR "${v} is not set")
  endif()
endforeach()

file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/src/model)
file(WRITE ${WORK}/src/CMakeLists.txt "cmake_minimum_required(VERSION 3.25)
project(zpd_depfile NONE)
add_executable(zpdc IMPORTED)
set_target_properties(zpdc PROPERTIES IMPORTED_LOCATION \"${ZPDC}\")
include(\"${PD_ZPD_CMAKE}\")
pd_compile_zpd(\${CMAKE_BINARY_DIR}/OUT.ZPD \${CMAKE_SOURCE_DIR}/model/main.zpds)
add_custom_target(models ALL DEPENDS \${CMAKE_BINARY_DIR}/OUT.ZPD)
")
file(WRITE ${WORK}/src/model/main.zpds "@file = PDDEVDEP\n[A] : entries\n*X = \"x\"\n@include = part.zpds\n")
file(WRITE ${WORK}/src/model/part.zpds "[B] : entries\n*Y = \"first\"\n")

function(run what)
  execute_process(COMMAND ${ARGN} WORKING_DIRECTORY ${WORK} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${what} failed:\n${out}")
  endif()
  set(LAST_OUTPUT "${out}" PARENT_SCOPE)
endfunction()

function(listing var)
  run("zpdc --dump" ${ZPDC} --dump ${WORK}/build/OUT.ZPD)
  set(${var} "${LAST_OUTPUT}" PARENT_SCOPE)
endfunction()

run("configure" ${CMAKE_COMMAND} -S ${WORK}/src -B ${WORK}/build -G ${GENERATOR})
run("first build" ${CMAKE_COMMAND} --build ${WORK}/build)
listing(first)
if(NOT first MATCHES "\"first\"")
  message(FATAL_ERROR "the first build does not hold the included text:\n${first}")
endif()

# A file's time stamp has a resolution of a second on some file systems:
# the new text must look newer than the output.
execute_process(COMMAND ${CMAKE_COMMAND} -E sleep 1.1)
file(WRITE ${WORK}/src/model/part.zpds "[B] : entries\n*Y = \"second\"\n")
run("second build" ${CMAKE_COMMAND} --build ${WORK}/build)
listing(second)
if(NOT second MATCHES "\"second\"")
  message(FATAL_ERROR "changing only the included file did not rebuild the output:\n${second}")
endif()

run("third build" ${CMAKE_COMMAND} --build ${WORK}/build)
if(LAST_OUTPUT MATCHES "zpdc OUT.ZPD")
  message(FATAL_ERROR "nothing changed, yet the output was compiled again:\n${LAST_OUTPUT}")
endif()
file(REMOVE_RECURSE ${WORK})
message(STATUS "the included file's change rebuilt the output")
