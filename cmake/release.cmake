# Installed as a host ships it: bin/ (the DLL and its runtime DLLs; bin/self-contained/
# the DLL with the runtime linked in), lib/ (import libraries, the static library, the
# export list, CMake package, quorvel.pc), include/, share/doc/ (with the licences).
# cpack in the build directory zips the installed tree.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)
set(QUORVEL_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/Quorvel)
set(QUORVEL_SELF_CONTAINED_DIR ${CMAKE_INSTALL_BINDIR}/self-contained)

# The static library is libquorvel.a, the name -lquorvel reaches when a host links
# statically. It is C++, so a host of any language links the C++ runtime with it: on
# Windows statically, so that such a host needs no DLL beside it (and its own runtime
# is the one that throws our bad_alloc); elsewhere as the C++ compiler links it.
set_target_properties(quorvel_static PROPERTIES OUTPUT_NAME quorvel)
if(WIN32)
  set(QUORVEL_STATIC_LINK_OPTIONS -static-libgcc -static-libstdc++)
  set(QUORVEL_STATIC_RUNTIME -l:libstdc++.a)
  set(QUORVEL_PC_LIBS_PRIVATE "-lgdi32 -lstdc++")
else()
  set(QUORVEL_STATIC_LINK_OPTIONS)
  set(QUORVEL_STATIC_RUNTIME ${CMAKE_CXX_IMPLICIT_LINK_LIBRARIES})
  list(REMOVE_ITEM QUORVEL_STATIC_RUNTIME ${CMAKE_C_IMPLICIT_LINK_LIBRARIES})
  list(TRANSFORM QUORVEL_STATIC_RUNTIME PREPEND -l OUTPUT_VARIABLE QUORVEL_PC_LIBS_PRIVATE)
  list(JOIN QUORVEL_PC_LIBS_PRIVATE " " QUORVEL_PC_LIBS_PRIVATE)
endif()
# (For the installed package only: the build's own tests link it as C++ programs.)
foreach(option IN LISTS QUORVEL_STATIC_LINK_OPTIONS)
  target_link_options(quorvel_static INTERFACE $<INSTALL_INTERFACE:${option}>)
endforeach()
foreach(library IN LISTS QUORVEL_STATIC_RUNTIME)
  target_link_libraries(quorvel_static INTERFACE $<INSTALL_INTERFACE:${library}>)
endforeach()

install(TARGETS quorvel quorvel_static EXPORT QuorvelTargets
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR}
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR})
if(WIN32)
  # Line information for our own sources in the .debug files below, every file named by
  # its path in the repository (src/image/copy_row_vector.h), as a crash address is
  # looked up: the sources' root maps to nothing, a room library's include root in the
  # build tree to src/, and the build folder itself, the compilation directory that
  # tools put before every relative name, to nothing. GCC tries the map given last
  # first. DWARF 4, because version 5's line table names the compilation directory
  # once more, as the assembler's own working directory when the map leaves it empty.
  # -g changes no instruction GCC emits (the stripped DLLs' code is the same byte for
  # byte), only what the debug files hold.
  option(QUORVEL_DEBUG_INFO "Compile the library with debug information for the .debug files" ON)
  if(QUORVEL_DEBUG_INFO)
    get_property(libraries GLOBAL PROPERTY QUORVEL_ROOM_LIBRARIES)
    foreach(library IN LISTS libraries)
      target_compile_options(${library} PRIVATE -g -gdwarf-4
        -fdebug-prefix-map=${PROJECT_SOURCE_DIR}/= -fdebug-prefix-map=${CMAKE_BINARY_DIR}=
        -fdebug-prefix-map=${QUORVEL_INCLUDE_ROOTS}/${library}/=src/)
    endforeach()
  endif()

  # Its import library names the same quorvel.dll as the other one; it is installed
  # apart only because the package's target needs one of its own.
  install(TARGETS quorvel_self_contained EXPORT QuorvelTargets
    RUNTIME DESTINATION ${QUORVEL_SELF_CONTAINED_DIR}
    ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}/self-contained)

  # Our DLLs ship stripped; each one's debug information goes beside it in a file that
  # the DLL names (a debug link), where gdb and objdump look for it.
  if(NOT CMAKE_OBJCOPY OR NOT CMAKE_STRIP)
    message(FATAL_ERROR "the toolchain's objcopy and strip are needed to install the DLLs")
  endif()
  foreach(dir IN ITEMS ${CMAKE_INSTALL_BINDIR} ${QUORVEL_SELF_CONTAINED_DIR})
    install(CODE "
      get_filename_component(dll \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${dir}/quorvel.dll\" ABSOLUTE)
      execute_process(COMMAND \"${CMAKE_OBJCOPY}\" --only-keep-debug \"\${dll}\" \"\${dll}.debug\"
        COMMAND_ERROR_IS_FATAL ANY)
      execute_process(COMMAND \"${CMAKE_STRIP}\" --strip-all \"\${dll}\" COMMAND_ERROR_IS_FATAL ANY)
      execute_process(COMMAND \"${CMAKE_OBJCOPY}\" \"--add-gnu-debuglink=\${dll}.debug\" \"\${dll}\"
        COMMAND_ERROR_IS_FATAL ANY)")
  endforeach()
endif()

install(EXPORT QuorvelTargets NAMESPACE Quorvel:: DESTINATION ${QUORVEL_CMAKE_DIR})
# Same major version is compatible; the version file also refuses a host whose pointer
# size differs from the library's.
write_basic_package_version_file(${CMAKE_BINARY_DIR}/QuorvelConfigVersion.cmake
  COMPATIBILITY SameMajorVersion)
install(FILES ${CMAKE_BINARY_DIR}/QuorvelConfig.cmake ${CMAKE_BINARY_DIR}/QuorvelConfigVersion.cmake
  DESTINATION ${QUORVEL_CMAKE_DIR})
install(FILES include/quorvel.h DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(FILES CHANGELOG.md LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(DIRECTORY docs/ DESTINATION ${CMAKE_INSTALL_DOCDIR}/docs)
if(WIN32)
  # The archive is for users: their README and the licence at its top, and the example
  # hosts' sources with a project and a toolchain file that build them against it.
  install(FILES release/README.md LICENSE DESTINATION .)
  if(CMAKE_SIZEOF_VOID_P EQUAL 8)
    set(QUORVEL_MINGW_TRIPLET x86_64-w64-mingw32)
    set(QUORVEL_MINGW_PACKAGE_ARCH x86-64)
  else()
    set(QUORVEL_MINGW_TRIPLET i686-w64-mingw32)
    set(QUORVEL_MINGW_PACKAGE_ARCH i686)
  endif()
  configure_file(release/examples/mingw-w64.cmake.in ${CMAKE_BINARY_DIR}/release/mingw-w64.cmake @ONLY)
  install(FILES examples/minimal.c examples/gdi_host.cpp release/examples/CMakeLists.txt
    ${CMAKE_BINARY_DIR}/release/mingw-w64.cmake DESTINATION examples)
  # Beside each debug file, what turns a crash report's quorvel.dll+OFFSET into our line.
  configure_file(release/quorvel-crash-line.sh.in ${CMAKE_BINARY_DIR}/release/quorvel-crash-line.sh @ONLY)
  install(PROGRAMS ${CMAKE_BINARY_DIR}/release/quorvel-crash-line.sh
    DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(PROGRAMS ${CMAKE_BINARY_DIR}/release/quorvel-crash-line.sh
    DESTINATION ${QUORVEL_SELF_CONTAINED_DIR})
else()
  # A native install goes under a prefix shared with others: the repository's README
  # goes with the other documents.
  install(FILES README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
endif()

if(WIN32)
  install(FILES ${QUORVEL_RUNTIME_DLLS} DESTINATION ${CMAKE_INSTALL_BINDIR})
  # Debian's runtime DLLs carry their debug information (libstdc++ is 21 MB with it).
  foreach(runtime IN LISTS QUORVEL_RUNTIME_DLLS)
    get_filename_component(runtime_name ${runtime} NAME)
    list(APPEND QUORVEL_RUNTIME_DLL_NAMES ${runtime_name})
    install(CODE "execute_process(COMMAND ${CMAKE_STRIP} --strip-debug
      \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/${runtime_name}\")")
  endforeach()
  # Every DLL carries some of the toolchain's start-up code and C library, the
  # self-contained one the GCC runtime too, and the runtime DLLs ship as they are:
  # their licences go with them. Each DLL's link map says what it took in.
  set(QUORVEL_LINK_MAPS)
  foreach(dll quorvel quorvel_self_contained)
    set(map ${CMAKE_BINARY_DIR}/link-maps/${dll}.map)
    target_link_options(${dll} PRIVATE -Wl,-Map=${map})
    get_target_property(dir ${dll} RUNTIME_OUTPUT_DIRECTORY)
    file(RELATIVE_PATH dir ${CMAKE_BINARY_DIR} ${dir})
    list(APPEND QUORVEL_LINK_MAPS ${dir}/quorvel.dll ${map})
  endforeach()
  file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/link-maps)
  include(cmake/third_party_notices.cmake)
  quorvel_install_notices(SHIPPED ${QUORVEL_RUNTIME_DLLS} MAPS ${QUORVEL_LINK_MAPS})

  install(FILES ${QUORVEL_DEF} DESTINATION ${CMAKE_INSTALL_LIBDIR})
  # quorvel.lib: the import library in the short format Microsoft's linker writes and
  # reads, for hosts built outside this toolchain.
  find_program(QUORVEL_DLLTOOL NAMES llvm-dlltool-14 llvm-dlltool REQUIRED)
  if(CMAKE_SIZEOF_VOID_P EQUAL 8)
    set(QUORVEL_DLLTOOL_MACHINE i386:x86-64)
  else()
    set(QUORVEL_DLLTOOL_MACHINE i386)
  endif()
  set(QUORVEL_MSVC_IMPLIB ${CMAKE_ARCHIVE_OUTPUT_DIRECTORY}/quorvel.lib)
  add_custom_command(OUTPUT ${QUORVEL_MSVC_IMPLIB}
    COMMAND ${QUORVEL_DLLTOOL} -m ${QUORVEL_DLLTOOL_MACHINE} -D quorvel.dll
      -d ${QUORVEL_DEF} -l ${QUORVEL_MSVC_IMPLIB}
    DEPENDS ${QUORVEL_DEF} VERBATIM)
  add_custom_target(quorvel_msvc_implib ALL DEPENDS ${QUORVEL_MSVC_IMPLIB})
  install(FILES ${QUORVEL_MSVC_IMPLIB} DESTINATION ${CMAKE_INSTALL_LIBDIR})
endif()

# pkg-config, natively and for mingw-w64 hosts alike. It finds the prefix from the .pc
# file's own place, so the installed tree can be moved.
file(RELATIVE_PATH QUORVEL_PC_PREFIX_FROM_PCDIR
  /prefix/${CMAKE_INSTALL_LIBDIR}/pkgconfig /prefix)
string(REGEX REPLACE "/$" "" QUORVEL_PC_PREFIX_FROM_PCDIR ${QUORVEL_PC_PREFIX_FROM_PCDIR})
configure_file(cmake/quorvel.pc.in ${CMAKE_BINARY_DIR}/quorvel.pc @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/quorvel.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)

configure_package_config_file(cmake/QuorvelConfig.cmake.in ${CMAKE_BINARY_DIR}/QuorvelConfig.cmake
  INSTALL_DESTINATION ${QUORVEL_CMAKE_DIR})

if(WIN32)
  set(CPACK_GENERATOR ZIP)
  if(CMAKE_SIZEOF_VOID_P EQUAL 8)
    set(QUORVEL_PLATFORM win64)
  else()
    set(QUORVEL_PLATFORM win32)
  endif()
else()
  set(CPACK_GENERATOR TGZ)
  set(QUORVEL_PLATFORM linux-${CMAKE_SYSTEM_PROCESSOR})
endif()
set(CPACK_PACKAGE_FILE_NAME quorvel-${PROJECT_VERSION}-${QUORVEL_PLATFORM})
set(CPACK_PACKAGE_VENDOR Quorvel)
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
include(CPack)
