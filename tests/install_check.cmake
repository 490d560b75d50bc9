# Installs the build into a scratch prefix and checks the launcher that
# registers the folioverse URL scheme.
set(prefix "${BUILD_DIR}/install-check")
file(REMOVE_RECURSE "${prefix}")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${prefix}" RESULT_VARIABLE result
                OUTPUT_QUIET)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "install failed: ${result}")
endif()
file(READ "${prefix}/share/applications/quillhaven-folioverse.desktop" entry)
foreach(line "Type=Application" "MimeType=x-scheme-handler/folioverse;"
             "Exec=\"${prefix}/bin/quillhaven-folioverse\" %u" "Name=Quillhaven: Folioverse")
  string(FIND "${entry}" "${line}\n" found)
  if(found EQUAL -1)
    message(FATAL_ERROR "the launcher lacks \"${line}\":\n${entry}")
  endif()
endforeach()
if(NOT EXISTS "${prefix}/bin/quillhaven-folioverse")
  message(FATAL_ERROR "the program was not installed")
endif()
file(REMOVE_RECURSE "${prefix}")
