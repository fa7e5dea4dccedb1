# The test PDEV helper: the sample printer, DrvEnablePDEV with the
# description, the command file and the resident-font module of the built
# modules' folder.  Used by the renderer's tests and by tools/bench_xl, so
# whichever is configured first defines it.
if(NOT TARGET pdevhelper)
  add_library(pdevhelper STATIC ${PROJECT_SOURCE_DIR}/tests/xlrender/pdevhelper.cpp)
  target_link_libraries(pdevhelper PUBLIC pdxlrend_impl pdshared)
  target_include_directories(pdevhelper PUBLIC ${PROJECT_SOURCE_DIR}/tests/xlrender)
  target_compile_definitions(pdevhelper PRIVATE PD_BIN_DIR="${PD_BIN_DIR}" PD_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
                             ZPDC_PATH="$<TARGET_FILE:zpdc>")
  add_dependencies(pdevhelper pdxlfont zpd_files zpdc)
endif()
