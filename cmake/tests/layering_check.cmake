# Configures small throw-away projects that use cmake/Orvanta.cmake and
# checks that its layer check refuses upward and sideways links and accepts
# downward ones. No compiler is involved (LANGUAGES NONE, interface
# libraries), so each case configures in well under a second.
#
#   cmake -DORV_CMAKE_DIR=<cmake folder> -DWORK_DIR=<scratch folder>
#         -P layering_check.cmake

if(NOT ORV_CMAKE_DIR OR NOT WORK_DIR)
  message(FATAL_ERROR "usage: cmake -DORV_CMAKE_DIR=... -DWORK_DIR=... -P layering_check.cmake")
endif()

set(failures 0)

# Writes a project with one interface library per folder of `libs`
# ("folder:target" entries) and the links of `links` ("from>to" entries),
# and the CMake text of the optional fifth argument, configures it and
# compares the outcome with `expect` (OK or the text the failure must show).
function(check_case name libs links expect)
  set(top ${WORK_DIR}/${name})
  file(REMOVE_RECURSE ${top})
  set(folders)
  foreach(entry IN LISTS libs)
    string(REPLACE ":" ";" parts "${entry}")
    list(GET parts 0 folder)
    list(GET parts 1 target)
    file(APPEND ${top}/src/${folder}/CMakeLists.txt "add_library(${target} INTERFACE)\n")
    list(APPEND folders ${folder})
  endforeach()
  list(REMOVE_DUPLICATES folders)
  set(adds)
  foreach(folder IN LISTS folders)
    string(APPEND adds "add_subdirectory(${folder})\n")
  endforeach()
  set(linkText)
  foreach(link IN LISTS links)
    string(REPLACE ">" ";" pair "${link}")
    list(GET pair 0 from)
    list(GET pair 1 to)
    string(APPEND linkText "target_link_libraries(${from} INTERFACE ${to})\n")
  endforeach()
  file(WRITE ${top}/src/CMakeLists.txt
       "cmake_minimum_required(VERSION 3.25)\n"
       "project(layering_${name} LANGUAGES NONE)\n"
       "list(APPEND CMAKE_MODULE_PATH ${ORV_CMAKE_DIR})\n"
       "include(Orvanta)\n"
       "${adds}${linkText}${ARGV4}\n")
  execute_process(COMMAND ${CMAKE_COMMAND} -S ${top}/src -B ${top}/build
                  RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
  set(failed FALSE)
  if(expect STREQUAL "OK")
    if(NOT result EQUAL 0)
      set(failed TRUE)
      message("FAIL ${name}: expected the configuration to pass:\n${err}")
    endif()
  else()
    string(FIND "${err}" "${expect}" at)
    if(result EQUAL 0)
      set(failed TRUE)
      message("FAIL ${name}: the configuration passed; expected \"${expect}\"")
    elseif(at LESS 0)
      set(failed TRUE)
      message("FAIL ${name}: expected \"${expect}\" in:\n${err}")
    endif()
  endif()
  if(failed)
    math(EXPR n "${failures} + 1")
    set(failures ${n} PARENT_SCOPE)
  else()
    message("ok   ${name}")
    file(REMOVE_RECURSE ${top})
  endif()
endfunction()

set(layers
  "platform/dao:orv_dao" "shared/searchdb:orv_searchdb" "seekmill:orv_seekmill_core"
  "authoring/base:orv_authoring_base" "authoring/schema:orv_schema" "authoring/core:orv_core"
  "tables:orv_tables" "viewer:ovview")

check_case(downward_links "${layers}"
  "orv_searchdb>orv_dao;orv_seekmill_core>orv_searchdb;orv_schema>orv_authoring_base;orv_core>orv_schema;orv_tables>orv_schema;ovview>orv_seekmill_core"
  OK)
check_case(platform_links_authoring "${layers}"
  "orv_dao>orv_core"
  "orv_dao (platform/dao): platform links the higher layer authoring: orv_dao -> orv_core (authoring/core)")
check_case(platform_reaches_authoring_through_shared "${layers}"
  "orv_dao>orv_searchdb;orv_searchdb>orv_schema"
  "orv_dao (platform/dao): platform links the higher layer authoring: orv_dao -> orv_searchdb -> orv_schema")
check_case(viewer_links_authoring "${layers}"
  "ovview>orv_seekmill_core;orv_seekmill_core>orv_dao;ovview>orv_authoring_base"
  "ovview (viewer): viewer links authoring, a layer beside it: ovview -> orv_authoring_base")
check_case(tables_links_authoring_core "${layers}"
  "orv_tables>orv_core"
  "orv_tables (tables): tables links authoring, a layer beside it")
check_case(schema_links_core "${layers}"
  "orv_schema>orv_core"
  "authoring/schema links authoring/core, which sits above it")

check_case(helper_refuses_stray_argument "" ""
  "orv_library(orv_x): unknown arguments: orv_dao"
  "orv_library(orv_x orv_dao SOURCES x.cpp)")
check_case(helper_refuses_misspelt_keyword "" ""
  "orv_test(orv_x_tests): unknown argument PRIVATE_DEPS (in DEPS)"
  "orv_test(orv_x_tests SOURCES x_test.cpp DEPS orv_x PRIVATE_DEPS orv_y)")

if(failures GREATER 0)
  message(FATAL_ERROR "${failures} layering case(s) failed")
endif()
