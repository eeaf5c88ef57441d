# Helpers shared by every folder of the project.
#
#   orv_library(<target> SOURCES ... [DEPS ...] [PRIVATE_DEPS ...])
#       A static library whose headers are included as "folder/header.h"
#       relative to the project root. DEPS are the libraries its public
#       headers use (linked PUBLIC); PRIVATE_DEPS those only its .cpp files
#       use.
#   orv_test(<target> SOURCES ... [DEPS ...] [QT] [SCREENS <width>x<height>...])
#       A GoogleTest program registered with CTest. QT links the main that
#       creates a QApplication on the offscreen platform. SCREENS registers
#       its tests once more for each screen size given (the offscreen
#       screen has that size; the test names end in "@<width>x<height>").
#   orv_benchmark(<target> SOURCES ... [DEPS ...])
#       A Google Benchmark program; built, never run as a test.
#   orv_add_subdirectories(<dir>...)
#       Adds each listed folder, and below it each sub-folder, that holds a
#       CMakeLists.txt.
#
# The helpers refuse arguments they do not know, so a misspelt keyword never
# turns into a library name.
#
# Layers. Every target belongs to the layer of the folder that defines it
# (the first folder below the project root). Libraries and programs link
# downward only:
#
#     platform  ->  shared  ->  seekmill  ->  authoring | tables | viewer
#
# authoring, tables and viewer never link each other, with one exception:
# tables (ovtables) links the catalogue database model that authoring keeps
# below its application core (authoring/base, authoring/schema). Inside
# authoring the folders link downward in this order:
#
#     base -> schema -> core -> categories -> keywords -> cad ->
#     settings -> attachments -> components -> items -> distribution ->
#     publishing -> mainwindow -> organiser -> upload -> app
#
# At the end of configuration every library and program outside tests/ and
# benchmarks/ folders is checked against these rules over its whole link
# closure; a breach stops the configuration with the chain of links that
# causes it.

set(ORV_WARNINGS -Wall -Wextra -Wpedantic -Wshadow=local -Wno-unused-parameter)

set(ORV_LAYERS platform shared seekmill authoring tables viewer)
set(ORV_LAYER_RANK_platform 0)
set(ORV_LAYER_RANK_shared 1)
set(ORV_LAYER_RANK_seekmill 2)
set(ORV_LAYER_RANK_authoring 3)
set(ORV_LAYER_RANK_tables 3)
set(ORV_LAYER_RANK_viewer 3)
set(ORV_AUTHORING_ORDER base schema core categories keywords cad settings attachments components items distribution publishing mainwindow organiser upload app)
# Links across the top layers that are allowed: <from layer>=<to folder>.
set(ORV_LAYER_EXCEPTIONS "tables=authoring/base" "tables=authoring/schema")

# Refuses the arguments cmake_parse_arguments left over, and a word in
# capitals inside a list (a misspelt keyword such as PRIVATE_DEP would
# otherwise be taken for a source or a library; no file or target of the
# project is named so).
macro(_orv_refuse_unparsed helper target)
  if(ARG_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "${helper}(${target}): unknown arguments: ${ARG_UNPARSED_ARGUMENTS}")
  endif()
  foreach(_orv_list IN ITEMS SOURCES DEPS PRIVATE_DEPS)
    foreach(_orv_word IN LISTS ARG_${_orv_list})
      if(_orv_word MATCHES "^[A-Z][A-Z0-9_]*$")
        message(FATAL_ERROR "${helper}(${target}): unknown argument ${_orv_word} (in ${_orv_list})")
      endif()
    endforeach()
  endforeach()
endmacro()

function(orv_library target)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS;PRIVATE_DEPS" ${ARGN})
  _orv_refuse_unparsed(orv_library ${target})
  if(NOT ARG_SOURCES)
    message(FATAL_ERROR "orv_library(${target}): no SOURCES")
  endif()
  add_library(${target} STATIC ${ARG_SOURCES})
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
  target_compile_options(${target} PRIVATE ${ORV_WARNINGS})
  target_link_libraries(${target} PUBLIC ${ARG_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
  set_target_properties(${target} PROPERTIES POSITION_INDEPENDENT_CODE ON)
endfunction()

function(orv_test target)
  cmake_parse_arguments(ARG "QT" "" "SOURCES;DEPS;SCREENS" ${ARGN})
  _orv_refuse_unparsed(orv_test ${target})
  if(NOT ORVANTA_BUILD_TESTS)
    return()
  endif()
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
  foreach(screen IN LISTS ARG_SCREENS)
    if(NOT screen MATCHES "^[0-9]+x[0-9]+$")
      message(FATAL_ERROR "orv_test(${target}): a screen size is <width>x<height>, not ${screen}")
    endif()
    gtest_discover_tests(${target}
      DISCOVERY_MODE PRE_TEST
      DISCOVERY_TIMEOUT 60
      TEST_SUFFIX "@${screen}"
      PROPERTIES ENVIRONMENT "ORV_TEST_SCREEN=${screen}" TIMEOUT 300)
  endforeach()
endfunction()

function(orv_benchmark target)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  _orv_refuse_unparsed(orv_benchmark ${target})
  if(NOT ORVANTA_BUILD_BENCHMARKS)
    return()
  endif()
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

# ---- the layer check ------------------------------------------------------

set(ORV_ROOT ${CMAKE_SOURCE_DIR})

# The folder of a target relative to the project root ("platform/dao"); empty
# for a target defined outside the layers (the root itself).
function(_orv_target_folder target out)
  get_target_property(dir ${target} SOURCE_DIR)
  file(RELATIVE_PATH rel ${ORV_ROOT} ${dir})
  set(${out} "${rel}" PARENT_SCOPE)
endfunction()

# Every target defined in `dir` and the folders below it.
function(_orv_collect_targets dir out)
  get_property(found DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(sub IN LISTS subdirs)
    _orv_collect_targets(${sub} more)
    list(APPEND found ${more})
  endforeach()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

# The targets `target` links directly (public, private and interface links),
# generator expressions of the $<LINK_ONLY:x> kind opened.
function(_orv_direct_links target out)
  set(links)
  get_target_property(type ${target} TYPE)
  if(NOT type STREQUAL "INTERFACE_LIBRARY")
    get_target_property(own ${target} LINK_LIBRARIES)
    if(own)
      list(APPEND links ${own})
    endif()
  endif()
  get_target_property(iface ${target} INTERFACE_LINK_LIBRARIES)
  if(iface)
    list(APPEND links ${iface})
  endif()
  set(result)
  foreach(link IN LISTS links)
    string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" link "${link}")
    if(TARGET "${link}")
      get_target_property(imported ${link} IMPORTED)
      if(NOT imported)
        get_target_property(aliased ${link} ALIASED_TARGET)
        if(aliased)
          set(link ${aliased})
        endif()
        list(APPEND result ${link})
      endif()
    endif()
  endforeach()
  list(REMOVE_DUPLICATES result)
  set(${out} ${result} PARENT_SCOPE)
endfunction()

# Why linking from folder `from` to folder `to` breaks the layers; empty when
# it does not.
function(_orv_layer_breach from to out)
  set(${out} "" PARENT_SCOPE)
  string(REPLACE "/" ";" fromParts "${from}")
  string(REPLACE "/" ";" toParts "${to}")
  list(GET fromParts 0 fromLayer)
  list(GET toParts 0 toLayer)
  if(NOT DEFINED ORV_LAYER_RANK_${fromLayer} OR NOT DEFINED ORV_LAYER_RANK_${toLayer})
    return()
  endif()
  if(ORV_LAYER_RANK_${toLayer} GREATER ORV_LAYER_RANK_${fromLayer})
    set(${out} "${fromLayer} links the higher layer ${toLayer}" PARENT_SCOPE)
    return()
  endif()
  if(ORV_LAYER_RANK_${toLayer} EQUAL ORV_LAYER_RANK_${fromLayer} AND NOT fromLayer STREQUAL toLayer)
    foreach(allowed IN LISTS ORV_LAYER_EXCEPTIONS)
      string(REPLACE "=" ";" pair "${allowed}")
      list(GET pair 0 allowedFrom)
      list(GET pair 1 allowedTo)
      if(fromLayer STREQUAL allowedFrom AND (to STREQUAL allowedTo OR to MATCHES "^${allowedTo}/"))
        return()
      endif()
    endforeach()
    set(${out} "${fromLayer} links ${toLayer}, a layer beside it" PARENT_SCOPE)
    return()
  endif()
  if(fromLayer STREQUAL "authoring" AND toLayer STREQUAL "authoring")
    list(LENGTH fromParts fromDepth)
    list(LENGTH toParts toDepth)
    if(fromDepth GREATER 1 AND toDepth GREATER 1)
      list(GET fromParts 1 fromSub)
      list(GET toParts 1 toSub)
      list(FIND ORV_AUTHORING_ORDER ${fromSub} fromIndex)
      list(FIND ORV_AUTHORING_ORDER ${toSub} toIndex)
      if(fromIndex GREATER_EQUAL 0 AND toIndex GREATER fromIndex)
        set(${out} "authoring/${fromSub} links authoring/${toSub}, which sits above it" PARENT_SCOPE)
      endif()
    endif()
  endif()
endfunction()

# True for folders whose targets are tests or benchmarks (they may use
# fixtures of any layer).
function(_orv_is_test_folder folder out)
  if("/${folder}/" MATCHES "/(tests|benchmarks)/")
    set(${out} TRUE PARENT_SCOPE)
  else()
    set(${out} FALSE PARENT_SCOPE)
  endif()
endfunction()

function(orv_check_layers)
  _orv_collect_targets(${ORV_ROOT} targets)
  set(problems)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(NOT type MATCHES "^(STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY|INTERFACE_LIBRARY|EXECUTABLE)$")
      continue()
    endif()
    _orv_target_folder(${target} from)
    _orv_is_test_folder("${from}" isTest)
    if(isTest OR from STREQUAL "")
      continue()
    endif()
    # Breadth-first walk of the link closure, remembering how each target
    # was reached.
    set(queue ${target})
    set(seen ${target})
    set(via_${target} ${target})
    while(queue)
      list(POP_FRONT queue current)
      _orv_direct_links(${current} next)
      foreach(dep IN LISTS next)
        if(dep IN_LIST seen)
          continue()
        endif()
        list(APPEND seen ${dep})
        list(APPEND queue ${dep})
        set(via_${dep} "${via_${current}} -> ${dep}")
        _orv_target_folder(${dep} to)
        _orv_layer_breach("${from}" "${to}" why)
        if(why)
          list(APPEND problems "  ${target} (${from}): ${why}: ${via_${dep}} (${to})")
        endif()
      endforeach()
    endwhile()
  endforeach()
  if(problems)
    list(JOIN problems "\n" text)
    message(FATAL_ERROR "Layering broken, a library or program links upward or sideways:\n${text}\n"
                        "(the layers are described in cmake/Orvanta.cmake)")
  endif()
endfunction()

cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL orv_check_layers)
