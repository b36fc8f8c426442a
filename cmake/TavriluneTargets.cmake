# Project-wide target helpers: warnings on our own code (errors where asked), sanitizers
# where asked.

# Only the test preset turns warnings into errors: there they gate what lands, while a
# user's build with another compiler or version only reports what that one finds.
set(TAVRILUNE_WARNINGS -Wall -Wextra -Wno-missing-field-initializers)
if(TAVRILUNE_WERROR)
  list(INSERT TAVRILUNE_WARNINGS 2 -Werror)
endif()
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  # GCC 12 reports maybe-uninitialized falsely inside std::variant and std::optional when
  # optimising with sanitizers; it stays a warning rather than an error.
  list(APPEND TAVRILUNE_WARNINGS -Wno-error=maybe-uninitialized)
  # A unity build compiles several sources as one: a type of a source's anonymous namespace
  # then looks to GCC as if it came from a header.
  if(CMAKE_UNITY_BUILD)
    list(APPEND TAVRILUNE_WARNINGS -Wno-subobject-linkage)
  endif()
endif()
set(TAVRILUNE_SANITIZER_FLAGS -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
if(TAVRILUNE_FUZZ)
  # Every library reports its coverage to the fuzzer; only the fuzz targets link its main.
  list(PREPEND TAVRILUNE_SANITIZER_FLAGS -fsanitize=fuzzer-no-link)
endif()
# What the libraries outside the project keep until exit is not reported as a leak; ours
# is. Every sanitized program carries scripts/lsan-suppressions.txt within itself, so a test
# program run by `make test`, by ctest alone or by hand, and each program it starts, ignore
# the same leaks without an environment set for them.
if(TAVRILUNE_SANITIZE)
  set(suppressions_file "${PROJECT_SOURCE_DIR}/scripts/lsan-suppressions.txt")
  set_property(DIRECTORY "${PROJECT_SOURCE_DIR}" APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${suppressions_file}")
  file(STRINGS "${suppressions_file}" suppressions REGEX "^[^#]")
  list(JOIN suppressions "\\n" suppressions)
  set(leak_suppressions "${PROJECT_BINARY_DIR}/generated/LeakSuppressions.cpp")
  file(CONFIGURE OUTPUT "${leak_suppressions}" CONTENT [[
// Generated from scripts/lsan-suppressions.txt.
extern "C" const char* __lsan_default_suppressions() { return "@suppressions@\n"; }
extern "C" const char* __lsan_default_options() { return "print_suppressions=0"; }
]] @ONLY)
  add_library(tavrilune_leak_suppressions OBJECT "${leak_suppressions}")
endif()

function(tavrilune_defaults target)
  target_compile_options(${target} PRIVATE ${TAVRILUNE_WARNINGS})
endfunction()

function(tavrilune_sanitize target)
  if(TAVRILUNE_SANITIZE)
    target_compile_options(${target} PRIVATE ${TAVRILUNE_SANITIZER_FLAGS})
    target_link_options(${target} PUBLIC ${TAVRILUNE_SANITIZER_FLAGS})
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "EXECUTABLE")
      target_sources(${target} PRIVATE $<TARGET_OBJECTS:tavrilune_leak_suppressions>)
    endif()
  endif()
endfunction()

# An optimised program places the functions it runs while it starts side by side, in the
# order of app/program/launch-order.txt (written by scripts/launch-order): a launch then
# maps about a quarter of the program's code instead of nearly all of it. A function the
# list does not name goes where it would have gone.
function(tavrilune_launch_order target)
  if(LLD_PROGRAM AND NOT CMAKE_BUILD_TYPE STREQUAL "Debug")
    set(order "${PROJECT_SOURCE_DIR}/app/program/launch-order.txt")
    target_link_options(${target} PRIVATE "LINKER:--symbol-ordering-file=${order}" "LINKER:--no-warn-symbol-ordering")
    set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS "${order}")
  endif()
endfunction()

# One static library per source folder, built from every source in it.
function(tavrilune_library name folder)
  file(GLOB sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/${folder}/*.cpp")
  if(NOT sources)
    # A folder whose types are header-only so far.
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE "${PROJECT_SOURCE_DIR}")
    target_link_libraries(${name} INTERFACE ${ARGN})
    return()
  endif()
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC "${PROJECT_SOURCE_DIR}")
  tavrilune_defaults(${name})
  tavrilune_sanitize(${name})
  target_link_libraries(${name} PUBLIC ${ARGN})
endfunction()

# One GoogleTest program per test folder; every program may use core's test doubles.
#
# A program runs as one process, or as SHARDS processes that split its tests between them
# (GoogleTest's GTEST_TOTAL_SHARDS and GTEST_SHARD_INDEX), so that a long program keeps
# more than one core busy. Each process is one ctest entry: <program> alone, or
# <program>/<i>of<n>. Starting an instrumented Qt program costs far more than most tests
# take, so tests share their process; GoogleTest prints each test's name as it starts and
# the failed ones at the end, and leaves the result of each test in
# test-results/<entry>.xml. COST is about how many seconds one entry takes: ctest starts
# the costliest first, so that a long program does not begin last and hold up the end of
# the run.
#
# Programs given a LABEL of a display need an X server: each of their processes starts
# one of its own through scripts/x11-session, of the shape the label names, and so runs
# beside the headless programs without sharing a pointer, a keyboard or a clipboard.
# x11 is the ordinary screen, beside a private sound server; x11-multihead two monitors
# side by side; x11-noshm a server without MIT-SHM.
set(TAVRILUNE_SESSION_x11 "${PROJECT_SOURCE_DIR}/scripts/x11-session" "${PROJECT_SOURCE_DIR}/scripts/pulse-session")
set(TAVRILUNE_SESSION_x11-multihead "${PROJECT_SOURCE_DIR}/scripts/x11-session" --screen 3840x1080x24
  --monitors LEFT:1920x1080+0+0,RIGHT:1280x1024+1920+0)
set(TAVRILUNE_SESSION_x11-noshm "${PROJECT_SOURCE_DIR}/scripts/x11-session" --no-shm)

# The compile options of the tests' own code.
function(tavrilune_test_code target)
  tavrilune_defaults(${target})
  tavrilune_sanitize(${target})
  # The tests' own code is not optimised: GoogleTest's and gmock's templates make optimising
  # it cost as much time as the rest of the build, while the code under test, in the
  # libraries, keeps the build type's optimisation and the sanitizers either way.
  target_compile_options(${target} PRIVATE $<$<CONFIG:Debug>:-O0>)
  # Nor does the tests' own code check the dynamic type behind each of its member calls
  # and casts (UBSan's vptr check, on every call GoogleTest's and gmock's templates make):
  # unoptimised, those checks are a sixth of a test source's compile time. The libraries
  # keep it, and every other check of both sanitizers stays on the tests' code too.
  if(TAVRILUNE_SANITIZE)
    target_compile_options(${target} PRIVATE -fno-sanitize=vptr)
  endif()
  # A precompiled header serves only code compiled alike, and Qt's programs are
  # position-independent, so every test program is.
  if(TAVRILUNE_TEST_PCH)
    target_compile_options(${target} PRIVATE -fPIC)
  endif()
endfunction()

# The headers nearly every test source parses (the standard library's, GoogleTest's,
# JSON's and Qt's), precompiled once and reused by every test program. Clang reads a
# precompiled header lazily, and a test batch compiles in a third less time with it; GCC
# loads the whole of it, which costs about what the parsing it saves did.
if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang" AND TAVRILUNE_BUILD_TESTS)
  set(TAVRILUNE_TEST_PCH ON)
endif()

function(tavrilune_test_headers)
  if(NOT TAVRILUNE_TEST_PCH)
    return()
  endif()
  set(source "${CMAKE_CURRENT_BINARY_DIR}/tavrilune_test_headers.cpp")
  file(CONFIGURE OUTPUT "${source}" CONTENT "// Only the precompiled headers are built here.\n")
  add_library(tavrilune_test_headers OBJECT "${source}")
  tavrilune_test_code(tavrilune_test_headers)
  target_link_libraries(tavrilune_test_headers PRIVATE GTest::gmock Qt6::Quick Qt6::Widgets fmt::fmt
    nlohmann_json::nlohmann_json)
  # Qt's headers tag every object file with the Qt version it needs, a reference to QtCore
  # that the test programs without Qt would then fail to link.
  target_compile_definitions(tavrilune_test_headers PRIVATE QT_NO_VERSION_TAGGING)
  # Without the headers' times in it, the same header of the same checkout is the same file
  # on every build, and ccache finds the batches compiled with it.
  target_compile_options(tavrilune_test_headers PRIVATE "SHELL:-Xclang -fno-pch-timestamp")
  target_precompile_headers(tavrilune_test_headers PRIVATE
    <algorithm> <chrono> <cmath> <cstdint> <filesystem> <fstream> <functional> <map> <memory>
    <optional> <set> <string> <vector>
    <gmock/gmock.h> <gtest/gtest.h> <nlohmann/json.hpp> <fmt/format.h>
    <QCoreApplication> <QGuiApplication> <QImage> <QProcess> <QQmlEngine> <QQuickItem>
    <QQuickWindow> <QString>)
endfunction()

function(tavrilune_test_program name folder)
  cmake_parse_arguments(PARSE_ARGV 2 test "SERIAL" "LABEL;SHARDS;TIMEOUT;COST" "")
  set(ARGN ${test_UNPARSED_ARGUMENTS})
  file(GLOB sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/${folder}/*.cpp")
  if(NOT sources)
    return()
  endif()
  add_executable(${name} ${sources})
  target_include_directories(${name} PRIVATE "${PROJECT_SOURCE_DIR}")
  tavrilune_test_code(${name})
  # Unoptimised, a test source costs little beyond parsing its headers, so the batches of
  # a test program hold twice as many sources as a library's.
  if(CMAKE_UNITY_BUILD)
    set_target_properties(${name} PROPERTIES UNITY_BUILD_BATCH_SIZE 16)
  endif()
  target_link_libraries(${name} PRIVATE ${ARGN} core_support_fake GTest::gmock GTest::gtest_main)
  if(TAVRILUNE_TEST_PCH)
    target_precompile_headers(${name} REUSE_FROM tavrilune_test_headers)
  endif()
  target_compile_definitions(${name} PRIVATE
    TAVRILUNE_TEST_FIXTURES="${PROJECT_SOURCE_DIR}/tests/fixtures"
    TAVRILUNE_TEST_OUTPUT="${PROJECT_BINARY_DIR}/test-output")
  set(labels unit)
  if(test_LABEL)
    set(labels ${test_LABEL})
  endif()
  set(shards 1)
  if(test_SHARDS)
    set(shards ${test_SHARDS})
  endif()
  # A whole program (or shard) may take minutes on a loaded two-core machine under the
  # sanitizers; a hung test still ends it, and the log's last started test names it.
  set(timeout 1200)
  if(test_TIMEOUT)
    set(timeout ${test_TIMEOUT})
  endif()
  math(EXPR last "${shards} - 1")
  foreach(index RANGE ${last})
    if(shards EQUAL 1)
      set(entry ${name})
    else()
      math(EXPR number "${index} + 1")
      set(entry ${name}/${number}of${shards})
    endif()
    string(REPLACE "/" "-" result_name "${entry}")
    add_test(NAME ${entry}
      COMMAND ${TAVRILUNE_SESSION_${labels}} $<TARGET_FILE:${name}> --gtest_color=no
        "--gtest_output=xml:${PROJECT_BINARY_DIR}/test-results/${result_name}.xml")
    # Only failures are printed (the XML result keeps every test and its time), so that
    # what goes wrong, a sanitizer's report at exit included, leads a failed run's log.
    set_tests_properties(${entry} PROPERTIES LABELS "${labels}" TIMEOUT ${timeout}
      ENVIRONMENT "GTEST_TOTAL_SHARDS=${shards};GTEST_SHARD_INDEX=${index};GTEST_BRIEF=1")
    # One display program at a time: their tests time the server's key repeats, a
    # recording's frames and the program's start, which a second display program on the
    # same cores would slow; the headless programs fill the other cores meanwhile.
    if(DEFINED TAVRILUNE_SESSION_${labels})
      set_tests_properties(${entry} PROPERTIES RESOURCE_LOCK display)
    endif()
    if(test_COST)
      set_tests_properties(${entry} PROPERTIES COST ${test_COST})
    endif()
    # A program whose tests race the window manager's focus and pointer events in real
    # time runs with nothing beside it.
    if(test_SERIAL)
      set_tests_properties(${entry} PROPERTIES RUN_SERIAL TRUE)
    endif()
  endforeach()
endfunction()

# moc's output for a target is one more source of its own (mocs_compilation.cpp), which
# parses Qt's and the target's headers once more. In a unity build it joins the target's
# last batch instead, and the targets with nothing for moc (the resources and compiled QML
# that Qt's functions add, and the modules and programs without a QObject) skip the moc
# step altogether. Call once at the end of a folder's CMakeLists.txt.
function(tavrilune_fold_moc_into_batches)
  get_directory_property(targets BUILDSYSTEM_TARGETS)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    get_target_property(automoc ${target} AUTOMOC)
    get_target_property(unity ${target} UNITY_BUILD)
    if(type STREQUAL "INTERFACE_LIBRARY" OR type STREQUAL "UTILITY" OR NOT automoc)
      continue()
    endif()
    get_target_property(sources ${target} SOURCES)
    set(has_qobject FALSE)
    foreach(source IN LISTS sources)
      if(source MATCHES "\\.h$")
        set(header "${source}")
      else()
        string(REGEX REPLACE "\\.cpp$" ".h" header "${source}")
      endif()
      if(NOT IS_ABSOLUTE "${header}")
        set(header "${CMAKE_CURRENT_SOURCE_DIR}/${header}")
      endif()
      if(EXISTS "${header}")
        file(STRINGS "${header}" qobject REGEX "^[ \t]*(Q_OBJECT|Q_GADGET|Q_NAMESPACE)")
        if(qobject)
          set(has_qobject TRUE)
          break()
        endif()
      endif()
    endforeach()
    if(NOT has_qobject)
      set_target_properties(${target} PROPERTIES AUTOMOC OFF)
    elseif(unity)
      set(mocs "${CMAKE_CURRENT_BINARY_DIR}/${target}_autogen/mocs_compilation.cpp")
      set(batch_source "${CMAKE_CURRENT_BINARY_DIR}/${target}_mocs.cpp")
      file(CONFIGURE OUTPUT "${batch_source}" CONTENT "#include \"${mocs}\"\n")
      set_source_files_properties("${mocs}" PROPERTIES HEADER_FILE_ONLY ON)
      target_sources(${target} PRIVATE "${batch_source}")
    endif()
  endforeach()
endfunction()
