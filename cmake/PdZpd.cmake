include_guard(GLOBAL)
# pd_compile_zpd(<output> <source> [STRICT] [COMMENT text])
# Compiles a description source with the host compiler zpdc; with STRICT a
# warning refuses the source.  zpdc writes a
# depfile beside the output naming the source and every file it includes,
# so the output is rebuilt when any of them changes, not only the main
# source.
function(pd_compile_zpd out src)
  cmake_parse_arguments(Z "STRICT" "COMMENT" "" ${ARGN})
  if(NOT Z_COMMENT)
    get_filename_component(name ${out} NAME)
    set(Z_COMMENT "zpdc ${name}")
  endif()
  set(strict)
  if(Z_STRICT)
    set(strict --strict)
  endif()
  add_custom_command(OUTPUT ${out}
      COMMAND zpdc ${strict} --depfile ${out}.d -o ${out} ${src}
      DEPENDS zpdc ${src}
      DEPFILE ${out}.d
      COMMENT "${Z_COMMENT}")
endfunction()
