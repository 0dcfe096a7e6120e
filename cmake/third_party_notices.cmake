# quorvel_install_notices(FILE...): installs, under share/doc/Quorvel/third-party/, the
# copyright file of each Debian package that provides one of FILEs (the runtime DLLs
# we ship, the start-up code every DLL links), the GPL text those files refer to, and
# a list of which file came from which package and source package, so that a
# recipient knows where the corresponding sources are.
function(quorvel_install_notices)
  set(notices_dir ${CMAKE_INSTALL_DOCDIR}/third-party)
  string(CONCAT listing "Files in this release that come from Debian packages, and the source\n"
    "package each was built from (its sources are Debian's source package of that\n"
    "name and version). Each package's copyright file is in the folder of its name.\n\n")
  set(packages)
  foreach(file IN LISTS ARGN)
    get_filename_component(real ${file} REALPATH)
    get_filename_component(name ${file} NAME)
    execute_process(COMMAND dpkg-query -S ${real} OUTPUT_VARIABLE owner RESULT_VARIABLE failed
      OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    if(failed)
      message(WARNING "${real} belongs to no Debian package: add its licence to the release yourself")
      continue()
    endif()
    string(REGEX REPLACE ":.*" "" package "${owner}")
    execute_process(COMMAND dpkg-query -W "-f=\${Version}\t\${source:Package}\t\${source:Version}\t\${Built-Using}" ${package}
      OUTPUT_VARIABLE info OUTPUT_STRIP_TRAILING_WHITESPACE)
    string(REPLACE "\t" ";" info "${info}")
    list(GET info 0 version)
    list(GET info 1 source)
    list(GET info 2 source_version)
    list(LENGTH info fields)
    set(built_using "")
    if(fields GREATER 3)
      list(GET info 3 built_using)
    endif()
    if(name MATCHES "\\.dll$")
      set(what "${name} (shipped in bin/)")
    else()
      set(what "${name} (start-up code linked into quorvel.dll)")
    endif()
    string(APPEND listing "${what}\n  package ${package} ${version}, source package ${source} ${source_version}\n")
    if(built_using)
      # The GCC runtime's own sources come from the compiler's source package.
      string(APPEND listing "  built from the sources of ${built_using}\n")
    endif()
    if(NOT package IN_LIST packages)
      list(APPEND packages ${package})
      install(FILES /usr/share/doc/${package}/copyright DESTINATION ${notices_dir}/${package})
    endif()
  endforeach()
  string(CONCAT listing "${listing}" "\nThe GCC runtime (libgcc, libstdc++) is under the GNU General Public License,\n"
    "version 3 (GPL-3 here), with the GCC Runtime Library Exception (in its package's\n"
    "copyright file). bin/self-contained/quorvel.dll has the same runtime linked in, under\n"
    "the same terms.\n")
  file(WRITE ${CMAKE_BINARY_DIR}/third-party/README "${listing}")
  install(FILES ${CMAKE_BINARY_DIR}/third-party/README /usr/share/common-licenses/GPL-3
    DESTINATION ${notices_dir})
endfunction()
