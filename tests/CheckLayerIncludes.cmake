# Fails when a file of the panels, the state store or the ports includes a header of the
# shell or of the capture suite: those folders sit below both, and what they need of
# them comes through a port in app/platform.
#
#   cmake -DSOURCE_ROOT=<tree> -P CheckLayerIncludes.cmake

if(NOT SOURCE_ROOT)
  message(FATAL_ERROR "SOURCE_ROOT is not set")
endif()

set(low_folders app/panels app/state app/platform)
# A quoted or angled include of app/shell/… or app/capture/…, also when written
# relative to the including file.
set(upward_include "^[ \t]*#[ \t]*include[ \t]*[<\"](\\.\\./)*(app/)?(shell|capture)/[^\">]*[\">]")

set(found "")
foreach(folder IN LISTS low_folders)
  file(GLOB_RECURSE sources LIST_DIRECTORIES false "${SOURCE_ROOT}/${folder}/*.h" "${SOURCE_ROOT}/${folder}/*.cpp"
    "${SOURCE_ROOT}/${folder}/*.h.in")
  foreach(source IN LISTS sources)
    file(STRINGS "${source}" lines REGEX "#[ \t]*include")
    foreach(line IN LISTS lines)
      if(line MATCHES "${upward_include}")
        file(RELATIVE_PATH name "${SOURCE_ROOT}" "${source}")
        string(STRIP "${line}" line)
        string(APPEND found "\n  ${name}: ${line}")
      endif()
    endforeach()
  endforeach()
endforeach()

if(found)
  message(FATAL_ERROR "upward includes from app/panels, app/state or app/platform:${found}")
endif()
message(STATUS "no upward includes")
