# One library per folder under src/, sources picked up from the folder itself.
function(quelva_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra)
endfunction()

# quelva_library(NAME DEPS dep1 dep2 ... [EXCLUDE file ...])
function(quelva_library name)
  cmake_parse_arguments(ARG "" "" "DEPS;EXCLUDE" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  foreach(ex ${ARG_EXCLUDE})
    list(REMOVE_ITEM srcs ${CMAKE_CURRENT_SOURCE_DIR}/${ex})
  endforeach()
  list(FILTER srcs INCLUDE REGEX "\\.(cpp|h)$")
  set(empty ${CMAKE_CURRENT_BINARY_DIR}/${name}_empty.cpp)
  file(WRITE ${empty} "// keeps a folder without sources yet a library\n")
  add_library(${name} STATIC ${srcs} ${empty})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  quelva_warnings(${name})
endfunction()

# quelva_test_suite(NAME FILES... LIBS ... [GUI])
# GUI suites open a display or an OpenGL context: they run with a QApplication
# and without leak detection (Mesa and dbus leak on their own).
function(quelva_test_suite name)
  cmake_parse_arguments(ARG "GUI" "" "FILES;LIBS" ${ARGN})
  if(NOT ARG_FILES)
    return()
  endif()
  add_executable(${name} ${ARG_FILES})
  if(ARG_GUI)
    target_link_libraries(${name} PRIVATE quelva_test_main_gui)
  else()
    target_link_libraries(${name} PRIVATE quelva_test_main_core)
  endif()
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest)
  quelva_warnings(${name})
  set(env "QUELVA_FIXTURES=${PROJECT_SOURCE_DIR}/tests/fixtures")
  # A GUI test draws with a software rasteriser that runs threads of its own: each counts as two
  # processors, so `ctest -j N` runs fewer of them side by side and does not starve them.
  set(procesadores 1)
  if(ARG_GUI)
    list(APPEND env "ASAN_OPTIONS=detect_leaks=0")
    set(procesadores 2)
    # Each GUI test on a display of its own, so that tests side by side never take each other's
    # focus. CMake runs a target's emulator before the target in its tests and their discovery.
    set_target_properties(${name} PROPERTIES CROSSCOMPILING_EMULATOR ${PROJECT_SOURCE_DIR}/scripts/own-display)
  endif()
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST
                       PROPERTIES ENVIRONMENT "${env}" TIMEOUT 600 PROCESSORS ${procesadores})
endfunction()

# Tests of a folder: *_test.cpp run headless, *_gui_test.cpp need a display.
function(quelva_folder_tests folder)
  cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
  file(GLOB core CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_test.cpp)
  file(GLOB gui CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_gui_test.cpp)
  if(gui)
    list(REMOVE_ITEM core ${gui})
  endif()
  file(GLOB extra CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/support/*.cpp)
  if(core)
    quelva_test_suite(${folder}_tests FILES ${core} ${extra} LIBS ${ARG_LIBS})
  endif()
  if(gui)
    quelva_test_suite(${folder}_gui_tests FILES ${gui} ${extra} LIBS ${ARG_LIBS} GUI)
  endif()
endfunction()
