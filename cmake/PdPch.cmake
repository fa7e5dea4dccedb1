# pd_precompile_system_headers(<folder>)
#
# Gives every static or object library with C++ sources under <folder> one shared
# precompiled header of the system headers (cmake/pdwinsys.h).  Nearly all
# of a driver file's compile time in the Windows build is the reading of
# those headers.  The libraries' own definitions (module names, entry
# hooks) differ, but none of them is named in the system headers, so the
# compiler accepts the one header for all; it is made once, by pd_winpch.
function(pd_precompile_system_headers dir)
  if(NOT TARGET pd_winpch)
    file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/pd_winpch.cpp
         CONTENT "// Anchors the driver's shared precompiled system headers.\n")
    add_library(pd_winpch OBJECT ${CMAKE_BINARY_DIR}/pd_winpch.cpp)
    target_include_directories(pd_winpch PRIVATE ${PROJECT_SOURCE_DIR}/driver/shared)
    target_precompile_headers(pd_winpch PRIVATE ${PROJECT_SOURCE_DIR}/cmake/pdwinsys.h)
  endif()
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(t ${targets})
    get_target_property(type ${t} TYPE)
    if(NOT type MATCHES "^(STATIC|OBJECT)_LIBRARY$" OR t STREQUAL "pd_winpch")
      continue()
    endif()
    get_target_property(srcs ${t} SOURCES)
    get_target_property(srcdir ${t} SOURCE_DIR)
    set(has_cxx OFF)
    foreach(s ${srcs})
      if(s MATCHES "\\.cpp$")
        set(has_cxx ON)
        # Sockets' header must come before <windows.h>: such a file reads
        # the headers itself.
        if(IS_ABSOLUTE ${s})
          set(path ${s})
        else()
          set(path ${srcdir}/${s})
        endif()
        file(STRINGS ${path} sock REGEX "include <winsock2.h>")
        if(sock)
          set_source_files_properties(${path} TARGET_DIRECTORY ${t} PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
        endif()
      endif()
    endforeach()
    if(has_cxx)
      target_precompile_headers(${t} REUSE_FROM pd_winpch)
    endif()
  endforeach()
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(d ${subdirs})
    pd_precompile_system_headers(${d})
  endforeach()
endfunction()

# pd_precompile_std_headers(<target> [<target>...])
#
# The platform's files read the same heavy standard headers through its
# internal headers (containers, strings, locks); compiling them once takes
# about a fifth off the platform's compile time.  The first target makes
# the header, the others reuse it (their flags must match it:
# position-independent code, optimisation, sanitizers).  Only standard
# headers go in, so a file compiles to the same code with or without it;
# a file still includes what it uses, as the library builds without the
# header too (-DCMAKE_DISABLE_PRECOMPILE_HEADERS=ON).
# The sanitizer builds only: with a precompiled header gcc 12 no longer
# keeps to itself the warnings its -O2 flow analysis makes inside the
# standard headers (a string joined with a literal "writes past" its small
# buffer), which would stop the optimised build on code that compiles
# cleanly without it; the sanitizer builds compile at -O1, where that
# analysis does not run, and do not stop on a warning.
function(pd_precompile_std_headers first)
  target_precompile_headers(${first} PRIVATE <algorithm> <functional> <map> <memory> <mutex> <string>
                            <unordered_map> <vector>)
  foreach(t ${ARGN})
    target_precompile_headers(${t} REUSE_FROM ${first})
  endforeach()
endfunction()
