# Build speed: Ninja, lld and ccache. The ccache settings make a build of the same
# commit in another checkout (CI clones afresh) hit the cache: paths are rewritten
# relative to the source root and the working directory is not hashed. A miss takes the
# headers from the compiler's dependency file instead of running the preprocessor once more
# (depend mode), a twentieth of each compile on an empty cache.
find_program(CCACHE_PROGRAM ccache)
if(CCACHE_PROGRAM)
  set(CMAKE_CXX_COMPILER_LAUNCHER
      "${CMAKE_COMMAND}" -E env
      "CCACHE_BASEDIR=${CMAKE_SOURCE_DIR}"
      CCACHE_NOHASHDIR=true
      CCACHE_DEPEND=true
      CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
      "${CCACHE_PROGRAM}")
endif()

find_program(LLD_PROGRAM ld.lld)
if(LLD_PROGRAM)
  add_link_options(-fuse-ld=lld)
  # Each function in a section of its own, for the linker to place (tavrilune_launch_order).
  if(NOT CMAKE_BUILD_TYPE STREQUAL "Debug")
    add_compile_options(-ffunction-sections)
  endif()
endif()

# Relative paths in debug information keep object files identical across checkouts.
add_compile_options("-ffile-prefix-map=${CMAKE_SOURCE_DIR}/=")
