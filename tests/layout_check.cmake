cmake_minimum_required(VERSION 3.25)
# The native rooms, from the top down: a file may include its own room and the
# rooms below it, never one above. The window shell includes the updater, the
# single instance and the host commands, never the other way round; the
# helpers at the bottom include nothing above them. `bridge/` is the build's
# header of the bridge's names.
set(rooms tools shell update instance commands platform base bridge)

set(offenders "")
foreach(room IN LISTS rooms)
  list(FIND rooms ${room} level)
  file(GLOB_RECURSE sources "${SOURCE_DIR}/src/${room}/*")
  foreach(source IN LISTS sources)
    file(STRINGS "${source}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"[a-z]+/")
    foreach(line IN LISTS includes)
      string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([a-z]+)/.*" "\\1" target "${line}")
      list(FIND rooms ${target} target_level)
      if(target_level EQUAL -1)
        list(APPEND offenders "${source}: ${line} (a room the list does not know)")
      elseif(target_level LESS level)
        list(APPEND offenders "${source}: ${line} (${room} is below ${target})")
      endif()
    endforeach()
  endforeach()
endforeach()
# Every folder of src/ is a room of the list.
file(GLOB folders LIST_DIRECTORIES true "${SOURCE_DIR}/src/*")
foreach(folder IN LISTS folders)
  get_filename_component(name "${folder}" NAME)
  if(IS_DIRECTORY "${folder}" AND NOT name IN_LIST rooms)
    list(APPEND offenders "src/${name}/ is not in the list of rooms")
  endif()
endforeach()
if(offenders)
  list(JOIN offenders "\n" text)
  message(FATAL_ERROR "these include a room above their own:\n${text}")
endif()
