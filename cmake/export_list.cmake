# The export list, src/exports.txt, read when the build is configured: the one place the
# exports are named. Sets QUORVEL_EXPORTS (every name, in the list's order),
# QUORVEL_PORTABLE_EXPORTS (those exported everywhere) and QUORVEL_RAISING_EXPORTS (those
# that can end in std::bad_alloc), and writes what the linkers take from it: the .def of
# the DLLs (QUORVEL_DEF) or the native version script (QUORVEL_VERSION_SCRIPT).
set(QUORVEL_EXPORT_LIST ${PROJECT_SOURCE_DIR}/src/exports.txt)
set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${QUORVEL_EXPORT_LIST})

set(QUORVEL_EXPORTS)
set(QUORVEL_PORTABLE_EXPORTS)
set(QUORVEL_RAISING_EXPORTS)
file(STRINGS ${QUORVEL_EXPORT_LIST} QUORVEL_EXPORT_LINES REGEX "^[^#]")
foreach(line IN LISTS QUORVEL_EXPORT_LINES)
  if(line MATCHES "^[ \t]*$")
    continue()
  endif()
  if(NOT line MATCHES "^(Quorvel_[A-Za-z0-9]+)[ \t]+(raises|never)[ \t]+(everywhere|windows)[ \t]*$")
    message(FATAL_ERROR "src/exports.txt: \"${line}\" is not a name, \"raises\" or \"never\", "
      "and \"everywhere\" or \"windows\"")
  endif()
  set(name ${CMAKE_MATCH_1})
  set(raises ${CMAKE_MATCH_2})
  set(where ${CMAKE_MATCH_3})
  if(name IN_LIST QUORVEL_EXPORTS)
    message(FATAL_ERROR "src/exports.txt names ${name} twice")
  endif()
  list(APPEND QUORVEL_EXPORTS ${name})
  if(where STREQUAL "everywhere")
    list(APPEND QUORVEL_PORTABLE_EXPORTS ${name})
  endif()
  if(raises STREQUAL "raises")
    list(APPEND QUORVEL_RAISING_EXPORTS ${name})
  endif()
endforeach()

if(WIN32)
  list(JOIN QUORVEL_EXPORTS "\n    " names)
  set(QUORVEL_DEF ${CMAKE_BINARY_DIR}/quorvel.def)
  file(CONFIGURE OUTPUT ${QUORVEL_DEF} CONTENT
    "; Made from src/exports.txt when the build was configured.\nLIBRARY quorvel.dll\nEXPORTS\n    ${names}\n")
else()
  list(JOIN QUORVEL_PORTABLE_EXPORTS ";\n        " names)
  set(QUORVEL_VERSION_SCRIPT ${CMAKE_BINARY_DIR}/quorvel.map)
  string(CONCAT script "/* Made from src/exports.txt when the build was configured: the portable exports, and\n"
    "   nothing else. */\n{\n    global:\n        ${names};\n    local:\n        *;\n};\n")
  file(CONFIGURE OUTPUT ${QUORVEL_VERSION_SCRIPT} CONTENT "${script}")
endif()
