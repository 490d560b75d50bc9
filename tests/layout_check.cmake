# The host commands and the helpers under them must not depend on the window
# shell: the shell includes them, never the other way round.
file(GLOB_RECURSE sources "${SOURCE_DIR}/src/commands/*" "${SOURCE_DIR}/src/base/*")
set(offenders "")
foreach(source IN LISTS sources)
  file(STRINGS "${source}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<]shell/")
  if(includes)
    list(APPEND offenders "${source}: ${includes}")
  endif()
endforeach()
if(offenders)
  list(JOIN offenders "\n" text)
  message(FATAL_ERROR "these include the shell:\n${text}")
endif()
