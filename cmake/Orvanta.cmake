# Helpers shared by every folder of the project.
#
#   orv_library(<target> SOURCES ... [DEPS ...] [PRIVATE_DEPS ...])
#       A static library whose headers are included as "folder/header.h"
#       relative to the project root.
#   orv_test(<target> SOURCES ... [DEPS ...] [QT])
#       A GoogleTest program registered with CTest. QT links the main that
#       creates a QApplication on the offscreen platform.
#   orv_benchmark(<target> SOURCES ... [DEPS ...])
#       A Google Benchmark program; built, never run as a test.
#   orv_add_subdirectories(<dir>...)
#       Adds each listed folder, and below it each sub-folder, that holds a
#       CMakeLists.txt.

set(ORV_WARNINGS -Wall -Wextra -Wpedantic -Wshadow=local -Wno-unused-parameter)

function(orv_library target)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS;PRIVATE_DEPS" ${ARGN})
  add_library(${target} STATIC ${ARG_SOURCES})
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
  target_compile_options(${target} PRIVATE ${ORV_WARNINGS})
  target_link_libraries(${target} PUBLIC ${ARG_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
  set_target_properties(${target} PROPERTIES POSITION_INDEPENDENT_CODE ON)
endfunction()

function(orv_test target)
  if(NOT ORVANTA_BUILD_TESTS)
    return()
  endif()
  cmake_parse_arguments(ARG "QT" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${target} ${ARG_SOURCES})
  target_compile_options(${target} PRIVATE ${ORV_WARNINGS})
  if(ARG_QT)
    target_link_libraries(${target} PRIVATE orv_testmain_qt ${ARG_DEPS})
  else()
    target_link_libraries(${target} PRIVATE orv_testmain ${ARG_DEPS})
  endif()
  gtest_discover_tests(${target}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" TIMEOUT 300)
endfunction()

function(orv_benchmark target)
  if(NOT ORVANTA_BUILD_BENCHMARKS)
    return()
  endif()
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${target} ${ARG_SOURCES})
  target_compile_options(${target} PRIVATE ${ORV_WARNINGS})
  target_link_libraries(${target} PRIVATE benchmark::benchmark benchmark::benchmark_main ${ARG_DEPS})
endfunction()

function(orv_add_subdirectories)
  foreach(dir IN LISTS ARGN)
    set(abs ${CMAKE_CURRENT_SOURCE_DIR}/${dir})
    if(EXISTS ${abs}/CMakeLists.txt)
      add_subdirectory(${abs})
    elseif(IS_DIRECTORY ${abs})
      file(GLOB children LIST_DIRECTORIES true RELATIVE ${abs} ${abs}/*)
      list(SORT children)
      foreach(child IN LISTS children)
        if(EXISTS ${abs}/${child}/CMakeLists.txt)
          add_subdirectory(${abs}/${child})
        endif()
      endforeach()
    endif()
  endforeach()
endfunction()

# Adds the tests/ and benchmarks/ folders beside a library when they exist.
macro(orv_add_test_folders)
  if(ORVANTA_BUILD_TESTS AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/tests/CMakeLists.txt)
    add_subdirectory(tests)
  endif()
  if(ORVANTA_BUILD_BENCHMARKS AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/benchmarks/CMakeLists.txt)
    add_subdirectory(benchmarks)
  endif()
endmacro()
