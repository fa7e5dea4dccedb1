# pd_add_module(<target> NAME <file name without .DLL> DEF <file.def>
#               [RC <file.rc>] [ENTRY DllMain|DllInitialize]
#               [SOURCES ...] [LIBS ...] [OUTPUT_DIR <folder>]
#               [RC_INCLUDE <folder>] [RC_DEPENDS <files or targets>])
#
# Builds one deliverable.  The module's code goes into <target>_impl, a static
# library that tests may link to reach internals; the module itself is that
# library (whole) plus, on Linux, the entry glue and the embedded resources.
# The .def file is the one list of exports for both builds: on Windows the
# linker takes it as it is, on Linux it becomes a version script so that only
# those names are visible (symbols keep default visibility in the code; the
# version script alone decides).  OUTPUT_DIR puts the module somewhere other
# than the bin folder (test modules).  ENTRY DllInitialize makes that export
# the PE entry point itself, without the C runtime's start-up (the resource
# modules); the export test checks it.  RC_INCLUDE is a further folder the
# resource script includes from (generated resources), RC_DEPENDS what the
# compiled resources depend on besides the script.
function(pd_add_module target)
  cmake_parse_arguments(M "" "NAME;DEF;RC;ENTRY;OUTPUT_DIR;RC_INCLUDE" "SOURCES;LIBS;RC_DEPENDS" ${ARGN})
  if(NOT M_ENTRY)
    set(M_ENTRY DllMain)
  endif()
  if(NOT M_OUTPUT_DIR)
    set(M_OUTPUT_DIR ${PD_BIN_DIR})
  endif()
  get_filename_component(def ${M_DEF} ABSOLUTE)

  add_library(${target}_impl STATIC ${M_SOURCES})
  target_include_directories(${target}_impl PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
  target_link_libraries(${target}_impl PUBLIC pdshared_headers ${M_LIBS})

  set(extra)
  if(CMAKE_SYSTEM_NAME STREQUAL "Windows")
    list(APPEND extra ${def})
    if(M_RC)
      list(APPEND extra ${M_RC})
      if(M_RC_DEPENDS)
        set_source_files_properties(${M_RC} PROPERTIES OBJECT_DEPENDS "${M_RC_DEPENDS}")
      endif()
    endif()
  else()
    # Entry glue: registers the entry point and the resources with the platform.
    list(APPEND extra ${PROJECT_SOURCE_DIR}/platform/glue/dllentry.cpp)
    set(res_asm ${CMAKE_CURRENT_BINARY_DIR}/${M_NAME}_res.S)
    if(M_RC)
      get_filename_component(rc ${M_RC} ABSOLUTE)
      set(res ${CMAKE_CURRENT_BINARY_DIR}/${M_NAME}.res)
      set(rc_inc)
      if(M_RC_INCLUDE)
        set(rc_inc -I ${M_RC_INCLUDE})
      endif()
      add_custom_command(OUTPUT ${res}
          COMMAND ${PD_WINDRES} -c 65001 -O res -I ${CMAKE_CURRENT_SOURCE_DIR}
                  -I ${PROJECT_SOURCE_DIR}/driver/shared ${rc_inc} -i ${rc} -o ${res}
          DEPENDS ${rc} ${PD_RC_DEPENDS} ${M_RC_DEPENDS}
          IMPLICIT_DEPENDS C ${rc}
          COMMENT "windres ${M_NAME}.rc")
      file(WRITE ${res_asm}.in
          ".section .rodata\n.balign 16\n.globl pd_res_begin\n.hidden pd_res_begin\npd_res_begin:\n"
          ".incbin \"${res}\"\n.globl pd_res_end\n.hidden pd_res_end\npd_res_end:\n"
          ".section .note.GNU-stack,\"\",@progbits\n")
      set_source_files_properties(${res_asm} PROPERTIES OBJECT_DEPENDS ${res})
    else()
      file(WRITE ${res_asm}.in
          ".section .rodata\n.globl pd_res_begin\n.hidden pd_res_begin\npd_res_begin:\n"
          ".globl pd_res_end\n.hidden pd_res_end\npd_res_end:\n"
          ".section .note.GNU-stack,\"\",@progbits\n")
    endif()
    configure_file(${res_asm}.in ${res_asm} COPYONLY)
    list(APPEND extra ${res_asm})

    # .def -> version script
    file(STRINGS ${def} lines)
    set(in_exports OFF)
    set(syms "")
    foreach(l IN LISTS lines)
      string(STRIP "${l}" l)
      if(l STREQUAL "" OR l MATCHES "^;")
        continue()
      endif()
      if(l MATCHES "^EXPORTS")
        set(in_exports ON)
        continue()
      endif()
      if(l MATCHES "^(LIBRARY|NAME|DESCRIPTION|SECTIONS|HEAPSIZE|STACKSIZE|VERSION)")
        set(in_exports OFF)
        continue()
      endif()
      if(in_exports)
        string(REGEX REPLACE "[ \t=@].*$" "" name "${l}")
        string(APPEND syms "    ${name};\n")
      endif()
    endforeach()
    set(vs ${CMAKE_CURRENT_BINARY_DIR}/${M_NAME}.ver)
    if(syms STREQUAL "")
      file(WRITE ${vs} "{\n  local: *;\n};\n")
    else()
      file(WRITE ${vs} "{\n  global:\n${syms}  local: *;\n};\n")
    endif()
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${def})
  endif()

  add_library(${target} SHARED ${extra})
  if(CMAKE_SYSTEM_NAME STREQUAL "Windows" AND M_RC_INCLUDE)
    target_include_directories(${target} PRIVATE ${M_RC_INCLUDE})
  endif()
  set_target_properties(${target} PROPERTIES
      OUTPUT_NAME ${M_NAME} PREFIX "" SUFFIX ".DLL"
      RUNTIME_OUTPUT_DIRECTORY ${M_OUTPUT_DIR} LIBRARY_OUTPUT_DIRECTORY ${M_OUTPUT_DIR})
  target_link_libraries(${target} PRIVATE "$<LINK_LIBRARY:WHOLE_ARCHIVE,${target}_impl>")
  if(NOT CMAKE_SYSTEM_NAME STREQUAL "Windows")
    # A changed export list relinks the module.
    set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${CMAKE_CURRENT_BINARY_DIR}/${M_NAME}.ver)
  endif()
  if(M_ENTRY STREQUAL "DllInitialize")
    # The module's own entry is its PE entry point: no C runtime start-up
    # runs in front of it (it keeps its module handle and nothing else).
    set_property(GLOBAL APPEND PROPERTY PD_OWN_ENTRY_MODULES "${M_NAME}.DLL:${M_ENTRY}")
  endif()
  if(CMAKE_SYSTEM_NAME STREQUAL "Windows")
    target_link_options(${target} PRIVATE -static-libgcc -static-libstdc++ -static -Wl,--kill-at
                        -Wl,--exclude-all-symbols)
    if(M_ENTRY STREQUAL "DllInitialize")
      target_link_options(${target} PRIVATE -nostartfiles -nostdlib -Wl,--entry=${M_ENTRY})
    endif()
  else()
    target_compile_definitions(${target} PRIVATE PD_DLL_ENTRY=${M_ENTRY})
    target_link_libraries(${target} PRIVATE pdplat)
    target_link_options(${target} PRIVATE -Wl,--version-script=${vs} -Wl,--no-undefined)
  endif()
endfunction()
