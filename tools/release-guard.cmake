# A release build must hold none of the hooks that test builds read from the
# environment (preset dialog answers, a local update server, …).
file(STRINGS "${BINARY}" hooks REGEX "FOLIO_TEST_[A-Z_]+")
if(hooks)
  message(FATAL_ERROR "${BINARY} holds test hooks: ${hooks}")
endif()
