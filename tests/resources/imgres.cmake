set(_imgcheck ${CMAKE_CURRENT_SOURCE_DIR}/imgres_check.py)
set(_imgdata ${PROJECT_SOURCE_DIR}/data/rindimg)
set(_imgstr ${PROJECT_SOURCE_DIR}/driver/rindimg/strings.rc)
set(_imgres ${CMAKE_BINARY_DIR}/driver/rindimg/PDIMGRES.res)
add_test(NAME imgres_check_res
         COMMAND Python3::Interpreter ${_imgcheck} --res ${_imgres} ${_imgdata} ${_imgstr})
add_test(NAME imgres_check_pe
         COMMAND Python3::Interpreter ${_imgcheck} --pe ${PD_WIN_BUILD_DIR}/bin/PDIMGRES.DLL ${_imgdata} ${_imgstr})
add_test(NAME imgres_check_selftest
         COMMAND Python3::Interpreter ${CMAKE_CURRENT_SOURCE_DIR}/imgres_check_selftest.py ${_imgres} ${_imgdata} ${_imgstr})

add_executable(imgres_tests imgres_test.cpp)
target_link_libraries(imgres_tests PRIVATE pdplat GTest::gtest_main)
target_include_directories(imgres_tests PRIVATE ${PROJECT_SOURCE_DIR}/driver/shared)
target_compile_definitions(imgres_tests PRIVATE PD_BIN_DIR="${PD_BIN_DIR}" PD_IMG_DATA_DIR="${_imgdata}")
add_dependencies(imgres_tests pdimgres)
gtest_discover_tests(imgres_tests TEST_PREFIX "imgres." DISCOVERY_TIMEOUT 60)
add_test(NAME imgres_panel_icons
         COMMAND Python3::Interpreter ${CMAKE_CURRENT_SOURCE_DIR}/imggen_icons_test.py ${PROJECT_SOURCE_DIR})
