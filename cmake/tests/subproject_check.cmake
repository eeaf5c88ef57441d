# Configures a small outer project that adds this one with add_subdirectory,
# as a program that builds the Seekmill library in would, and builds
# Seekmill there.
#
#   cmake -DORV_SOURCE_DIR=<project folder> -DWORK_DIR=<scratch folder>
#         [-DJOBS=<n>] -P subproject_check.cmake

if(NOT ORV_SOURCE_DIR OR NOT WORK_DIR)
  message(FATAL_ERROR "usage: cmake -DORV_SOURCE_DIR=... -DWORK_DIR=... -P subproject_check.cmake")
endif()
if(NOT JOBS)
  set(JOBS 2)
endif()

file(REMOVE_RECURSE ${WORK_DIR}/src)
file(WRITE ${WORK_DIR}/src/CMakeLists.txt
     "cmake_minimum_required(VERSION 3.25)\n"
     "project(embedding LANGUAGES C CXX)\n"
     "set(ORVANTA_BUILD_TESTS OFF CACHE BOOL \"\")\n"
     "set(ORVANTA_BUILD_BENCHMARKS OFF CACHE BOOL \"\")\n"
     "add_subdirectory(\"${ORV_SOURCE_DIR}\" orvanta)\n"
     "if(NOT TARGET Seekmill)\n"
     "  message(FATAL_ERROR \"no Seekmill target\")\n"
     "endif()\n")

execute_process(COMMAND ${CMAKE_COMMAND} -S ${WORK_DIR}/src -B ${WORK_DIR}/build -G Ninja
                        -DCMAKE_BUILD_TYPE=Release -DCMAKE_C_FLAGS_RELEASE=-O0 -DCMAKE_CXX_FLAGS_RELEASE=-O0
                RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "The outer project did not configure:\n${out}\n${err}")
endif()

execute_process(COMMAND ${CMAKE_COMMAND} --build ${WORK_DIR}/build --target Seekmill -j ${JOBS}
                RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "Seekmill did not build in the outer project:\n${out}\n${err}")
endif()
file(GLOB_RECURSE built ${WORK_DIR}/build/orvanta/*libSeekmill.so)
if(NOT built)
  message(FATAL_ERROR "The outer project's build has no libSeekmill.so")
endif()
message(STATUS "Seekmill built in the outer project: ${built}")
