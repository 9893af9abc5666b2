# knockabout_module(NAME ALIAS SOURCES ... DEPS ...): one static library per engine or game module.
function(knockabout_module name alias)
  cmake_parse_arguments(M "" "" "SOURCES;PUBLIC_DEPS;PRIVATE_DEPS" ${ARGN})
  add_library(${name} STATIC ${M_SOURCES})
  add_library(${alias} ALIAS ${name})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${M_PUBLIC_DEPS} PRIVATE knockabout_warnings ${M_PRIVATE_DEPS})
endfunction()

# knockabout_test(NAME LABEL SOURCES ... DEPS ...): one GoogleTest executable registered with CTest.
function(knockabout_test name label)
  cmake_parse_arguments(T "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE knockabout_warnings knockabout_testing ${T_DEPS}
    GTest::gtest GTest::gmock GTest::gtest_main)
  # Windows on one display must not overlap: covered pixels of a window read back undefined.
  set(lock)
  if(label STREQUAL "render")
    set(lock RESOURCE_LOCK display)
  endif()
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES LABELS ${label} ${lock}
    ENVIRONMENT "LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/cmake/lsan.supp")
endfunction()

# Adds each listed sub-folder. A listed folder without a CMakeLists.txt is a configure error, so a
# module that is named but missing (or misspelt) never drops out of the build unnoticed.
macro(knockabout_subdirectories)
  foreach(dir ${ARGN})
    if(NOT EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/CMakeLists.txt)
      message(FATAL_ERROR "${CMAKE_CURRENT_SOURCE_DIR}/${dir} is listed as a sub-folder but has no CMakeLists.txt")
    endif()
    add_subdirectory(${dir})
  endforeach()
endmacro()
