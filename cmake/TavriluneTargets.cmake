# Project-wide target helpers: warnings as errors on our own code, sanitizers where asked.

# GCC 12 reports maybe-uninitialized falsely inside std::variant and std::optional at -O1
# with sanitizers; it stays a warning rather than an error.
set(TAVRILUNE_WARNINGS -Wall -Wextra -Werror -Wno-missing-field-initializers -Wno-error=maybe-uninitialized)
set(TAVRILUNE_SANITIZER_FLAGS -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
if(TAVRILUNE_FUZZ)
  # Every library reports its coverage to the fuzzer; only the fuzz targets link its main.
  list(PREPEND TAVRILUNE_SANITIZER_FLAGS -fsanitize=fuzzer-no-link)
  # GCC's warnings gate the code; clang's differ, so here they are reported only.
  set(TAVRILUNE_WARNINGS -Wall -Wextra -Wno-missing-field-initializers)
endif()

function(tavrilune_defaults target)
  target_compile_options(${target} PRIVATE ${TAVRILUNE_WARNINGS})
endfunction()

function(tavrilune_sanitize target)
  if(TAVRILUNE_SANITIZE)
    target_compile_options(${target} PRIVATE ${TAVRILUNE_SANITIZER_FLAGS})
    target_link_options(${target} PUBLIC ${TAVRILUNE_SANITIZER_FLAGS})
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

# One GoogleTest program per test folder; every test becomes its own ctest entry, and every
# program may use core's test doubles. Programs given LABEL x11 need a display and run
# under scripts/x11-session.
function(tavrilune_test_program name folder)
  cmake_parse_arguments(PARSE_ARGV 2 test "" "LABEL" "")
  set(ARGN ${test_UNPARSED_ARGUMENTS})
  file(GLOB sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/${folder}/*.cpp")
  if(NOT sources)
    return()
  endif()
  add_executable(${name} ${sources})
  target_include_directories(${name} PRIVATE "${PROJECT_SOURCE_DIR}")
  tavrilune_defaults(${name})
  tavrilune_sanitize(${name})
  # The tests' own code is not optimised: GoogleTest's and gmock's templates make optimising
  # it cost as much time as the rest of the build, while the code under test, in the
  # libraries, keeps the build type's optimisation and the sanitizers either way.
  target_compile_options(${name} PRIVATE $<$<CONFIG:Debug>:-O0>)
  target_link_libraries(${name} PRIVATE ${ARGN} core_support_fake GTest::gmock GTest::gtest_main)
  target_compile_definitions(${name} PRIVATE
    TAVRILUNE_TEST_FIXTURES="${PROJECT_SOURCE_DIR}/tests/fixtures"
    TAVRILUNE_TEST_OUTPUT="${PROJECT_BINARY_DIR}/test-output")
  set(labels unit)
  if(test_LABEL)
    set(labels ${test_LABEL})
  endif()
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
    PROPERTIES LABELS "${labels}")
endfunction()
