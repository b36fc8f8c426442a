# Before CMake probes the compiler: when the one the preset (or CXX) names, or any C++
# compiler where none is named, is missing, say in one line which Debian package brings it
# instead of CMake's page about setting CMAKE_CXX_COMPILER (scripts/install-deps installs
# every package the build needs).
if(DEFINED CMAKE_CXX_COMPILER)
  set(tavrilune_compiler "${CMAKE_CXX_COMPILER}")
elseif(DEFINED ENV{CXX})
  set(tavrilune_compiler "$ENV{CXX}")
else()
  set(tavrilune_compiler c++)
endif()
separate_arguments(tavrilune_compiler UNIX_COMMAND "${tavrilune_compiler}")
list(GET tavrilune_compiler 0 tavrilune_compiler)
find_program(tavrilune_compiler_path NAMES "${tavrilune_compiler}" NO_CACHE)
if(NOT tavrilune_compiler_path)
  get_filename_component(tavrilune_compiler_name "${tavrilune_compiler}" NAME)
  if(tavrilune_compiler_name MATCHES "^clang\\+\\+(-[0-9]+)?$")
    set(tavrilune_compiler_package "clang${CMAKE_MATCH_1}")
  elseif(tavrilune_compiler_name MATCHES "^g\\+\\+(-[0-9]+)?$")
    set(tavrilune_compiler_package "g++${CMAKE_MATCH_1}")
  elseif(tavrilune_compiler_name STREQUAL "c++")
    set(tavrilune_compiler_package g++)
  else()
    message(FATAL_ERROR "The C++ compiler ${tavrilune_compiler} is missing.")
  endif()
  message(FATAL_ERROR "The C++ compiler ${tavrilune_compiler_name} is missing: install the package "
    "${tavrilune_compiler_package}")
endif()
