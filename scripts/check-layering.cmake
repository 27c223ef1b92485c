# The floors of the source tree. A file may include headers of its own floor and of the floors
# below it, never of one above: the platform knows nothing of the panel, the model nothing of
# the panes or plug-ins, and a lower floor reaches an upper one only through an interface of its
# own that the upper floor implements, or a class made by name from a registry.
#
# include()d by the top CMakeLists.txt it only sets FENDREL_FLOORS (folder, floor, folder, floor,
# ...); run as a script it checks every source and fails when one includes upward:
#   cmake -DSOURCE_DIR=<root> [-DSTAMP=<file touched on success>] -P scripts/check-layering.cmake
set(FENDREL_FLOORS
  platform 0     # stand-ins for the host platform
  ui 0           # interface descriptions and string tables: no code
  model 1
  panel 2
  panes 3
  extensions 4
  presets_pdf 5
  # Programs and checks over the whole library: they may include from any floor of it, and
  # nothing of the library includes from them.
  demo 6
  services 6
  tools 6
  tests 6
  bench 6
  fuzz 6)

if(NOT CMAKE_SCRIPT_MODE_FILE)
  return()
endif()
if(NOT SOURCE_DIR)
  message(FATAL_ERROR "usage: cmake -DSOURCE_DIR=<root> [-DSTAMP=<file>] -P check-layering.cmake")
endif()
cmake_path(ABSOLUTE_PATH SOURCE_DIR NORMALIZE)
string(REGEX REPLACE "/$" "" SOURCE_DIR "${SOURCE_DIR}")

set(_folders "")
list(LENGTH FENDREL_FLOORS _n)
math(EXPR _last "${_n} - 1")
foreach(i RANGE 0 ${_last} 2)
  math(EXPR j "${i} + 1")
  list(GET FENDREL_FLOORS ${i} _folder)
  list(GET FENDREL_FLOORS ${j} _floor)
  set(_floor_of_${_folder} ${_floor})
  list(APPEND _folders ${_folder})
endforeach()

# The floor of a path relative to the root: its first folder's, or empty outside the table.
function(_floor_of rel out)
  string(REGEX REPLACE "/.*" "" top "${rel}")
  if(DEFINED _floor_of_${top})
    set(${out} ${_floor_of_${top}} PARENT_SCOPE)
  else()
    set(${out} "" PARENT_SCOPE)
  endif()
endfunction()

set(_violations "")
foreach(_folder ${_folders})
  file(GLOB_RECURSE _sources "${SOURCE_DIR}/${_folder}/*.h" "${SOURCE_DIR}/${_folder}/*.hpp"
       "${SOURCE_DIR}/${_folder}/*.c" "${SOURCE_DIR}/${_folder}/*.cpp" "${SOURCE_DIR}/${_folder}/*.cc")
  set(_own ${_floor_of_${_folder}})
  foreach(_file ${_sources})
    file(STRINGS "${_file}" _lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"[^\"]+\"")
    if(NOT _lines)
      continue()
    endif()
    get_filename_component(_dir "${_file}" DIRECTORY)
    file(RELATIVE_PATH _rel "${SOURCE_DIR}" "${_file}")
    foreach(_line IN LISTS _lines)
      string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]+)\".*" "\\1" _inc "${_line}")
      # Found as the compiler finds it: beside the file, then from the root, then from platform/
      # (the platform libraries' own include folder).
      set(_found "")
      foreach(_base "${_dir}" "${SOURCE_DIR}" "${SOURCE_DIR}/platform")
        if(EXISTS "${_base}/${_inc}" AND NOT IS_DIRECTORY "${_base}/${_inc}")
          set(_found "${_base}/${_inc}")
          break()
        endif()
      endforeach()
      if(NOT _found)
        continue() # generated in the build tree, or a system header
      endif()
      cmake_path(NORMAL_PATH _found)
      file(RELATIVE_PATH _target "${SOURCE_DIR}" "${_found}")
      _floor_of("${_target}" _theirs)
      if(NOT _theirs STREQUAL "" AND _theirs GREATER _own)
        string(REGEX REPLACE "/.*" "" _up "${_target}")
        list(APPEND _violations "  ${_rel} (${_folder}/, floor ${_own}) includes ${_target} (${_up}/, floor ${_theirs})")
      endif()
    endforeach()
  endforeach()
endforeach()

if(_violations)
  list(JOIN _violations "\n" _text)
  message(FATAL_ERROR "Includes that run up a floor (see scripts/check-layering.cmake for the floors):\n${_text}")
endif()
if(STAMP)
  file(TOUCH "${STAMP}")
endif()
