# The header's QUORVEL_VERSION_* macros are what hosts compile against; they must say
# what the project version says, which also fills the DLL's version resource, the
# package version file and quorvel.pc.
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/include/quorvel.h)
file(READ "${PROJECT_SOURCE_DIR}/include/quorvel.h" header)
foreach(part MAJOR MINOR PATCH)
  string(REGEX MATCH "#define QUORVEL_VERSION_${part} ([0-9]+)" found "${header}")
  if(NOT found OR NOT CMAKE_MATCH_1 STREQUAL PROJECT_VERSION_${part})
    message(FATAL_ERROR "include/quorvel.h: QUORVEL_VERSION_${part} is '${CMAKE_MATCH_1}', "
      "the project version ${PROJECT_VERSION} says ${PROJECT_VERSION_${part}}")
  endif()
endforeach()
string(REGEX MATCH "#define QUORVEL_VERSION_STRING \"([^\"]*)\"" found "${header}")
if(NOT found OR NOT CMAKE_MATCH_1 STREQUAL PROJECT_VERSION)
  message(FATAL_ERROR "include/quorvel.h: QUORVEL_VERSION_STRING is '${CMAKE_MATCH_1}', "
    "the project version is ${PROJECT_VERSION}")
endif()
math(EXPR number "${PROJECT_VERSION_MAJOR} * 10000 + ${PROJECT_VERSION_MINOR} * 100 + ${PROJECT_VERSION_PATCH}")
string(REGEX MATCH "#define QUORVEL_VERSION_NUMBER ([0-9]+)" found "${header}")
if(NOT found OR NOT CMAKE_MATCH_1 STREQUAL number)
  message(FATAL_ERROR "include/quorvel.h: QUORVEL_VERSION_NUMBER is '${CMAKE_MATCH_1}', "
    "the project version ${PROJECT_VERSION} says ${number}")
endif()
