# Fails when a file of a library folder includes a header of a layer above its own. The
# layers, lowest first, are the folders below; a file may include headers of its own layer
# and of those beneath it, and what it needs of a higher one comes through a port that
# lives low enough. Includes written relative to the including file count as the folder
# they reach; headers of no layer (Qt, the system) are not looked at.
#
#   cmake -DSOURCE_ROOT=<tree> -P CheckLayerIncludes.cmake

if(NOT SOURCE_ROOT)
  message(FATAL_ERROR "SOURCE_ROOT is not set")
endif()

set(layers
  core
  media
  app/persistence
  app/platform
  app/diagnostics
  app/imaging
  app/clipboard
  app/state
  app/panels
  app/capture
  app/shell
  app/program)

# The position of the layer that holds `path` (relative to the tree), -1 for none.
function(layer_of path result)
  set(position -1)
  set(index 0)
  foreach(layer IN LISTS layers)
    if(path MATCHES "^${layer}/")
      set(position ${index})
    endif()
    math(EXPR index "${index} + 1")
  endforeach()
  set(${result} ${position} PARENT_SCOPE)
endfunction()

set(include_line "^[ \t]*#[ \t]*include[ \t]*[<\"]([^\">]+)[\">]")

set(found "")
set(index 0)
foreach(layer IN LISTS layers)
  file(GLOB_RECURSE sources LIST_DIRECTORIES false "${SOURCE_ROOT}/${layer}/*.h" "${SOURCE_ROOT}/${layer}/*.cpp"
    "${SOURCE_ROOT}/${layer}/*.h.in")
  foreach(source IN LISTS sources)
    file(STRINGS "${source}" lines REGEX "#[ \t]*include")
    foreach(line IN LISTS lines)
      if(NOT line MATCHES "${include_line}")
        continue()
      endif()
      set(included "${CMAKE_MATCH_1}")
      if(included MATCHES "^\\.\\.?/")
        get_filename_component(folder "${source}" DIRECTORY)
        get_filename_component(included "${folder}/${included}" ABSOLUTE)
        file(RELATIVE_PATH included "${SOURCE_ROOT}" "${included}")
      endif()
      layer_of("${included}" target)
      if(target GREATER index)
        file(RELATIVE_PATH name "${SOURCE_ROOT}" "${source}")
        string(STRIP "${line}" line)
        list(GET layers ${target} above)
        string(APPEND found "\n  ${name}: ${line} (${layer} is below ${above})")
      endif()
    endforeach()
  endforeach()
  math(EXPR index "${index} + 1")
endforeach()

if(found)
  message(FATAL_ERROR "upward includes:${found}")
endif()
message(STATUS "no upward includes")
