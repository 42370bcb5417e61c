# The version lives in VERSION at the top of the tree and nowhere else: the
# version resources, the log's first line, the tools' --version and the
# release file name all come from it. One to four numbers below 65536.
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/VERSION)
file(STRINGS ${CMAKE_SOURCE_DIR}/VERSION SETUP_VERSION LIMIT_COUNT 1)
string(STRIP "${SETUP_VERSION}" SETUP_VERSION)
# No leading zeros: the text and the resource's numbers must read alike.
set(number "(0|[1-9][0-9]?[0-9]?[0-9]?[0-9]?)")
if(NOT SETUP_VERSION MATCHES "^${number}(\\.${number})?(\\.${number})?(\\.${number})?$")
  message(FATAL_ERROR "VERSION: \"${SETUP_VERSION}\" is not one to four numbers separated by dots")
endif()
string(REPLACE "." ";" parts "${SETUP_VERSION}")
set(SETUP_VERSION_NUMBERS "")
foreach(i RANGE 3)
  list(LENGTH parts n)
  if(i LESS n)
    list(GET parts ${i} p)
    if(p GREATER 65535)
      message(FATAL_ERROR "VERSION: ${p} does not fit a version resource's 16 bits")
    endif()
  else()
    set(p 0)
  endif()
  list(APPEND SETUP_VERSION_NUMBERS ${p})
endforeach()
string(REPLACE ";" "," SETUP_VERSION_NUMBERS "${SETUP_VERSION_NUMBERS}")
configure_file(${CMAKE_SOURCE_DIR}/cmake/SetupVersion.h.in
  ${CMAKE_BINARY_DIR}/generated/SetupVersion.h @ONLY)
