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
#       REAL_DISPLAY instead links the main that starts its own X server
#       (Xvfb with openbox, platform/testsupport/xdisplay.h) and runs the
#       windows on it (the xcb platform). SERIAL runs each of its tests
#       alone (for tests that load the whole machine).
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
  cmake_parse_arguments(ARG "QT;REAL_DISPLAY;SERIAL" "" "SOURCES;DEPS;SCREENS" ${ARGN})
  _orv_refuse_unparsed(orv_test ${target})
  if(NOT ORVANTA_BUILD_TESTS)
    return()
  endif()
  add_executable(${target} ${ARG_SOURCES})
  target_compile_options(${target} PRIVATE ${ORV_WARNINGS})
  if(ARG_REAL_DISPLAY)
    # One X server per test program: its tests run one after the other.
    target_link_libraries(${target} PRIVATE orv_testmain_xdisplay ${ARG_DEPS})
    gtest_discover_tests(${target}
      DISCOVERY_MODE PRE_TEST
      DISCOVERY_TIMEOUT 60
      PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=xcb" TIMEOUT 900 RUN_SERIAL TRUE)
    return()
  elseif(ARG_QT)
    target_link_libraries(${target} PRIVATE orv_testmain_qt ${ARG_DEPS})
  else()
    target_link_libraries(${target} PRIVATE orv_testmain ${ARG_DEPS})
  endif()
  # SERIAL: tests that load the whole machine (many processes, many
  # descriptors) run alone, so that no other test runs beside that load.
  if(ARG_SERIAL)
    set(_orv_serial RUN_SERIAL TRUE)
  else()
    set(_orv_serial)
  endif()
  gtest_discover_tests(${target}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" TIMEOUT 300 ${_orv_serial})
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

# The project's own folder, also when another project adds this one with
# add_subdirectory.
set(ORV_ROOT ${PROJECT_SOURCE_DIR})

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

cmake_language(DEFER DIRECTORY ${PROJECT_SOURCE_DIR} CALL orv_check_layers)

# ---- moc only where it has work ---------------------------------------------
#
# CMAKE_AUTOMOC runs moc over every target, and a target without a single
# Q_OBJECT still gets a scan step and a compiled (empty) moc unit, with the
# precompiled header it would use. At the end of configuration every target
# whose sources, and the headers beside them of the same name, hold none of
# the macros moc acts on is taken out of moc. A file that gains the first such
# macro of its target needs the project configured again (tools/build.sh
# always configures); until then the link fails on the class's missing meta
# object.

set(ORV_MOC_MACROS "Q_OBJECT|Q_GADGET|Q_NAMESPACE|Q_PLUGIN_METADATA|Q_ENUM_NS|Q_FLAG_NS")

function(_orv_needs_moc target out)
  set(${out} TRUE PARENT_SCOPE)
  get_target_property(sources ${target} SOURCES)
  get_target_property(dir ${target} SOURCE_DIR)
  if(NOT sources)
    set(${out} FALSE PARENT_SCOPE)
    return()
  endif()
  foreach(source IN LISTS sources)
    if(source MATCHES "\\$<")
      return()  # a source known only at generation: leave moc on
    endif()
    if(NOT IS_ABSOLUTE "${source}")
      set(source "${dir}/${source}")
    endif()
    get_filename_component(base "${source}" NAME_WLE)
    get_filename_component(folder "${source}" DIRECTORY)
    foreach(file IN ITEMS "${source}" "${folder}/${base}.h" "${folder}/${base}_p.h" "${folder}/${base}.hpp")
      if(EXISTS "${file}" AND NOT IS_DIRECTORY "${file}")
        file(STRINGS "${file}" hits REGEX "(${ORV_MOC_MACROS})" LIMIT_COUNT 1)
        if(hits)
          return()
        endif()
      endif()
    endforeach()
  endforeach()
  set(${out} FALSE PARENT_SCOPE)
endfunction()

function(orv_drop_idle_moc)
  _orv_collect_targets(${ORV_ROOT} targets)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(NOT type MATCHES "^(STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY|EXECUTABLE)$")
      continue()
    endif()
    get_target_property(automoc ${target} AUTOMOC)
    if(NOT automoc)
      continue()
    endif()
    _orv_needs_moc(${target} needed)
    if(NOT needed)
      set_target_properties(${target} PROPERTIES AUTOMOC OFF)
    endif()
  endforeach()
endfunction()

cmake_language(DEFER DIRECTORY ${PROJECT_SOURCE_DIR} CALL orv_drop_idle_moc)

# ---- unity builds ------------------------------------------------------------
#
# Every translation unit pays for its headers once more (the precompiled header
# loaded, the templates its headers use instantiated), which for a small file
# is most of its compile time. So the files of each library and program are
# compiled in batches of eight, one translation unit a batch. Names in an
# anonymous namespace or declared static must therefore differ between the
# files of one target. Targets listed in ORV_UNITY_PENDING compile file by
# file until theirs do.

option(ORVANTA_UNITY "Compile each target's files in batches" ON)
set(ORV_UNITY_PENDING)

function(orv_apply_unity_build)
  _orv_collect_targets(${ORV_ROOT} targets)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(NOT type MATCHES "^(STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY|EXECUTABLE)$"
       OR target IN_LIST ORV_UNITY_PENDING OR target MATCHES "^orv_pch_")
      continue()
    endif()
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 8)
  endforeach()
endfunction()

if(ORVANTA_UNITY AND NOT ORVANTA_BUILD_FUZZ)
  # A batch includes its files, so GCC takes every file for a header and
  # warns of each class that uses a type of the file's anonymous namespace
  # (every test fixture): true of headers, not of these files.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    list(APPEND ORV_WARNINGS -Wno-subobject-linkage)
  endif()
  cmake_language(DEFER DIRECTORY ${PROJECT_SOURCE_DIR} CALL orv_apply_unity_build)
endif()

# ---- precompiled headers ---------------------------------------------------
#
# The heavy, stable headers (the standard library parts in use, Qt, GoogleTest)
# are compiled once into a few carrier targets, and every library and program
# reuses the carrier that fits it. A precompiled header is only used where the
# compiler's settings agree with those it was made with: the same position
# independence, and every macro it was made with defined alike. So each target
# gets the largest carrier whose Qt modules and test framework its own compile
# flags already include (found at the end of configuration from what it links
# for compiling, not for linking only); a target none fits compiles as before.
#
#   carrier              headers                      used by
#   orv_pch_std          standard library             libraries without Qt
#   orv_pch_core         + Qt Core                    Qt Core users
#   orv_pch_widgets      + Qt Gui and Widgets         Qt Widgets users
#   orv_pch_core_test    orv_pch_core + GoogleTest    tests without widgets
#   orv_pch_widgets_test orv_pch_widgets + GoogleTest tests with widgets

option(ORVANTA_PCH "Precompile the heavy, stable headers once and share them" ON)

set(ORV_PCH_STD
  <algorithm> <array> <atomic> <cerrno> <chrono> <cmath> <cstddef> <cstdint> <cstdio>
  <cstdlib> <cstring> <exception> <filesystem> <fstream> <functional> <limits> <map>
  <memory> <optional> <set> <span> <sstream> <stdexcept> <string> <string_view>
  <system_error> <unordered_map> <utility> <vector>)
set(ORV_PCH_CORE ${ORV_PCH_STD}
  <QtCore/QByteArray> <QtCore/QCoreApplication> <QtCore/QDir> <QtCore/QEvent>
  <QtCore/QFile> <QtCore/QList> <QtCore/QObject> <QtCore/QPointer> <QtCore/QString>
  <QtCore/QStringList> <QtCore/QTimer> <QtCore/QUrl> <QtCore/QVariant>)
set(ORV_PCH_WIDGETS ${ORV_PCH_CORE}
  <QtGui/QCloseEvent> <QtGui/QFocusEvent> <QtGui/QFont> <QtGui/QImage> <QtGui/QKeyEvent>
  <QtGui/QMouseEvent> <QtGui/QPainter> <QtGui/QPixmap> <QtGui/QShowEvent>
  <QtWidgets/QApplication> <QtWidgets/QCheckBox> <QtWidgets/QComboBox>
  <QtWidgets/QDialog> <QtWidgets/QFrame> <QtWidgets/QGridLayout> <QtWidgets/QGroupBox>
  <QtWidgets/QHBoxLayout> <QtWidgets/QLabel> <QtWidgets/QLineEdit>
  <QtWidgets/QListWidget> <QtWidgets/QPlainTextEdit> <QtWidgets/QPushButton>
  <QtWidgets/QRadioButton> <QtWidgets/QScrollBar> <QtWidgets/QStyle>
  <QtWidgets/QTabBar> <QtWidgets/QToolButton> <QtWidgets/QVBoxLayout>
  <QtWidgets/QWidget>)
set(ORV_PCH_TEST <gtest/gtest.h>)

function(_orv_pch_carrier name)
  cmake_parse_arguments(ARG "" "" "HEADERS;LINKS" ${ARGN})
  add_library(${name} STATIC ${PROJECT_SOURCE_DIR}/cmake/pch/pch.cpp)
  target_link_libraries(${name} PRIVATE ${ARG_LINKS})
  target_compile_options(${name} PRIVATE ${ORV_WARNINGS})
  set_target_properties(${name} PROPERTIES POSITION_INDEPENDENT_CODE ON)
  target_precompile_headers(${name} PRIVATE ${ARG_HEADERS})
endfunction()

# The targets whose usage requirements reach `target`'s compilation: what it
# links directly, then what those pass on through their interface (links for
# linking only, $<LINK_ONLY:...>, pass nothing on). Imported targets count.
function(_orv_compile_closure target out)
  get_target_property(type ${target} TYPE)
  set(queue)
  if(NOT type STREQUAL "INTERFACE_LIBRARY")
    get_target_property(own ${target} LINK_LIBRARIES)
    if(own)
      list(APPEND queue ${own})
    endif()
  endif()
  set(seen)
  while(queue)
    list(POP_FRONT queue link)
    if(link MATCHES "^\\$<LINK_ONLY:" OR NOT TARGET "${link}")
      continue()
    endif()
    get_target_property(aliased ${link} ALIASED_TARGET)
    if(aliased)
      set(link ${aliased})
    endif()
    if(link IN_LIST seen)
      continue()
    endif()
    list(APPEND seen ${link})
    get_target_property(iface ${link} INTERFACE_LINK_LIBRARIES)
    if(iface)
      list(APPEND queue ${iface})
    endif()
  endwhile()
  set(${out} ${seen} PARENT_SCOPE)
endfunction()

function(_orv_closure_has closure out)
  set(${out} FALSE PARENT_SCOPE)
  foreach(name IN LISTS ARGN)
    if(TARGET ${name})
      get_target_property(aliased ${name} ALIASED_TARGET)
      if(aliased)
        set(name ${aliased})
      endif()
      if(name IN_LIST closure)
        set(${out} TRUE PARENT_SCOPE)
        return()
      endif()
    endif()
  endforeach()
endfunction()

function(orv_apply_precompiled_headers)
  _orv_collect_targets(${ORV_ROOT} targets)
  foreach(target IN LISTS targets)
    if(target MATCHES "^orv_pch_")
      continue()
    endif()
    get_target_property(type ${target} TYPE)
    if(NOT type MATCHES "^(STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY|EXECUTABLE)$")
      continue()
    endif()
    get_target_property(reused ${target} PRECOMPILE_HEADERS_REUSE_FROM)
    get_target_property(own ${target} PRECOMPILE_HEADERS)
    if(reused OR own)
      continue()
    endif()
    _orv_compile_closure(${target} closure)
    _orv_closure_has("${closure}" core Qt6::Core)
    _orv_closure_has("${closure}" widgets Qt6::Widgets)
    _orv_closure_has("${closure}" gtest GTest::gtest GTest::gmock)
    # GoogleTest's headers only for the test programs: a benchmark that links
    # the test fixtures may have names of its own that GoogleTest's would hide.
    _orv_target_folder(${target} folder)
    if(NOT "/${folder}/" MATCHES "/tests/")
      set(gtest FALSE)
    endif()
    get_target_property(pic ${target} POSITION_INDEPENDENT_CODE)
    set(carrier)
    if(widgets AND gtest AND TARGET orv_pch_widgets_test)
      set(carrier orv_pch_widgets_test)
    elseif(core AND gtest AND TARGET orv_pch_core_test)
      set(carrier orv_pch_core_test)
    elseif(widgets)
      set(carrier orv_pch_widgets)
    elseif(core)
      set(carrier orv_pch_core)
    elseif(pic AND NOT type STREQUAL "EXECUTABLE")
      # Without Qt (whose usage adds -fPIC) only a library compiles as the
      # carrier does.
      set(carrier orv_pch_std)
    endif()
    if(carrier)
      target_precompile_headers(${target} REUSE_FROM ${carrier})
    endif()
  endforeach()
endfunction()

if(ORVANTA_PCH AND NOT ORVANTA_BUILD_FUZZ AND TARGET Qt6::Widgets)
  list(APPEND ORV_WARNINGS -Winvalid-pch)
  _orv_pch_carrier(orv_pch_std HEADERS ${ORV_PCH_STD})
  _orv_pch_carrier(orv_pch_core HEADERS ${ORV_PCH_CORE} LINKS Qt6::Core)
  _orv_pch_carrier(orv_pch_widgets HEADERS ${ORV_PCH_WIDGETS} LINKS Qt6::Widgets)
  if(ORVANTA_BUILD_TESTS AND TARGET GTest::gtest)
    _orv_pch_carrier(orv_pch_core_test HEADERS ${ORV_PCH_CORE} ${ORV_PCH_TEST}
                     LINKS Qt6::Core GTest::gtest)
    _orv_pch_carrier(orv_pch_widgets_test HEADERS ${ORV_PCH_WIDGETS} ${ORV_PCH_TEST}
                     LINKS Qt6::Widgets GTest::gtest)
  endif()
  cmake_language(DEFER DIRECTORY ${PROJECT_SOURCE_DIR} CALL orv_apply_precompiled_headers)
endif()
