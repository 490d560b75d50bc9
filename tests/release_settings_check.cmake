# Configures scratch release builds with settings a release must refuse, and
# checks that each is refused for its reason without the secret being shown.
file(READ "${SOURCE_DIR}/config/test-drive-client.json" client)
string(JSON test_id GET "${client}" clientId)
string(JSON test_secret GET "${client}" clientSecret)
set(real_id "123456789012-abcdefghijklmnopqrstuvwxyz012345.apps.googleusercontent.com")
set(real_secret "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")

set(cases
  "the test builds' Drive client|-DFOLIO_DRIVE_CLIENT_ID=${test_id}|-DFOLIO_DRIVE_CLIENT_SECRET=${test_secret}"
  "set together or not at all|-DFOLIO_DRIVE_CLIENT_ID=${real_id}|-DFOLIO_DRIVE_CLIENT_SECRET="
  "set together or not at all|-DFOLIO_DRIVE_CLIENT_ID=|-DFOLIO_DRIVE_CLIENT_SECRET=${real_secret}"
  "holds characters|-DFOLIO_DRIVE_CLIENT_ID=${real_id}|-DFOLIO_DRIVE_CLIENT_SECRET=${real_secret}\""
  "must reach FOLIO_TOKEN_ORIGIN|-DFOLIO_DRIVE_CLIENT_ID=${real_id}|-DFOLIO_DRIVE_CLIENT_SECRET=${real_secret}|-DFOLIO_TOKEN_ORIGIN=http://127.0.0.1:*"
  "must reach FOLIO_AUTH_ORIGIN|-DFOLIO_AUTH_ORIGIN=http://accounts.example.com")
set(scratch "${BUILD_DIR}/release-settings-check")
foreach(case IN LISTS cases)
  string(REPLACE "|" ";" parts "${case}")
  list(POP_FRONT parts reason)
  file(REMOVE_RECURSE "${scratch}")
  execute_process(
    COMMAND "${CMAKE_COMMAND}" -S "${SOURCE_DIR}" -B "${scratch}" -DFOLIO_TEST_BUILD=OFF ${parts}
    RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(result EQUAL 0)
    message(FATAL_ERROR "a release build was configured with: ${reason}")
  endif()
  # CMake wraps its messages.
  string(REGEX REPLACE "[ \t\n]+" " " said "${out}${err}")
  string(FIND "${said}" "${reason}" found)
  if(found EQUAL -1)
    message(FATAL_ERROR "refused, but not because of \"${reason}\":\n${err}")
  endif()
  string(FIND "${out}${err}" "Sh0uldNeverBeSh0wn" shown)
  if(NOT shown EQUAL -1)
    message(FATAL_ERROR "the client secret was shown:\n${err}")
  endif()
endforeach()
file(REMOVE_RECURSE "${scratch}")
