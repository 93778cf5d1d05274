# Install rules and the packages made from them.
#   Linux:   cmake --install build --prefix DIR    gives DIR/bin/objmap, DIR/bin/objmap-preview and
#            DIR/bin/objmap-reverse, their manual pages DIR/share/man/man1/objmap.1.gz,
#            objmap-preview.1.gz and objmap-reverse.1.gz
#            DIR/share/doc/objmap/ (copyright, changelog.gz, README.md)
#            and lintian's overrides DIR/share/lintian/overrides/objmap
#            cpack -G DEB (in build)              gives objmap_VERSION_ARCH.deb, the same files under /usr
#   Windows: cmake --build build-windows --target package
#            gives objmap-VERSION-win32.zip: objmap.exe, objmap-preview.exe, objmap-reverse.exe,
#            README.txt, LICENSE.txt, map.obj

# The programs the packages carry; each has its manual page packaging/<program>.1.
set(OBJMAP_PROGRAMS objmap objmap-reverse)
if(OBJMAP_BUILDS_PREVIEW)
  list(APPEND OBJMAP_PROGRAMS objmap-preview)
endif()

set(OBJMAP_PACKAGE_CONTACT "objmap developers <objmap@objmap.invalid>" CACHE STRING
    "Maintainer of the packages, as \"Name <address>\": whoever publishes them puts their own")

if(WIN32)
  # Map makers unpack one folder: the programs, the read-me, the licence and the
  # example side by side, so a double-click in that folder converts the example
  # (objmap) or draws it (objmap-preview), and one in a folder that holds a
  # map.txt writes it back as an OBJ mesh (objmap-reverse).
  install(TARGETS ${OBJMAP_PROGRAMS} RUNTIME DESTINATION .)
  configure_file(${CMAKE_CURRENT_LIST_DIR}/README-windows.txt ${CMAKE_CURRENT_BINARY_DIR}/README.txt
                 @ONLY NEWLINE_STYLE CRLF)
  configure_file(${PROJECT_SOURCE_DIR}/LICENSE ${CMAKE_CURRENT_BINARY_DIR}/LICENSE.txt @ONLY NEWLINE_STYLE CRLF)
  install(FILES ${CMAKE_CURRENT_BINARY_DIR}/README.txt ${CMAKE_CURRENT_BINARY_DIR}/LICENSE.txt
                ${PROJECT_SOURCE_DIR}/examples/map.obj
          DESTINATION .)
  set(CPACK_GENERATOR ZIP)
else()
  include(GNUInstallDirs)
  include(${CMAKE_CURRENT_LIST_DIR}/debian_files.cmake)
  install(TARGETS ${OBJMAP_PROGRAMS} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  # The compiler's and the C library's version notes (.comment) are of no use
  # to the installed programs.
  if(CMAKE_OBJCOPY)
    foreach(program IN LISTS OBJMAP_PROGRAMS)
      install(CODE "execute_process(COMMAND \"${CMAKE_OBJCOPY}\" --remove-section=.comment
                      \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/${program}\"
                      RESULT_VARIABLE removed)
                    if(NOT removed EQUAL 0)
                      message(FATAL_ERROR \"objcopy could not remove .comment from ${program}\")
                    endif()")
    endforeach()
  endif()
  foreach(program IN LISTS OBJMAP_PROGRAMS)
    make_manual_page(${program} manual_page)
    install(FILES ${manual_page} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  endforeach()
  # lintian's note that no call is fortified, overridden for each program with
  # the reason (packaging/lintian-overrides.in).
  set(OBJMAP_FORTIFY_OVERRIDES "")
  foreach(program IN LISTS OBJMAP_PROGRAMS)
    string(APPEND OBJMAP_FORTIFY_OVERRIDES
           "${PROJECT_NAME}: hardening-no-fortify-functions [usr/bin/${program}]\n")
  endforeach()
  string(STRIP "${OBJMAP_FORTIFY_OVERRIDES}" OBJMAP_FORTIFY_OVERRIDES)
  configure_file(${CMAKE_CURRENT_LIST_DIR}/lintian-overrides.in ${PROJECT_BINARY_DIR}/debian/lintian/${PROJECT_NAME}
                 @ONLY)
  install(FILES ${PROJECT_BINARY_DIR}/debian/lintian/${PROJECT_NAME}
          DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/lintian/overrides)
  make_debian_copyright(copyright)
  make_debian_changelog(changelog)
  install(FILES ${copyright} ${changelog} ${PROJECT_SOURCE_DIR}/README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
  set(CPACK_GENERATOR TGZ)
endif()

set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "converts a triangulated OBJ terrain mesh (map.obj) into map.txt")
set(CPACK_PACKAGE_DESCRIPTION
    "objmap is a console tool for map makers. Run in a directory that holds
map.obj, a terrain mesh exported as a triangulated OBJ text file, it writes
map.txt there: a plain-text terrain mesh with every vertex to two decimals
and every triangle with 0-based vertex indices and a terrain code taken from
the name of its OBJ material (ocean, mountain, forest, river and so on).
It converts meshes of millions of triangles on every CPU it may use, in
memory that doesn't grow with the mesh, and ends with a non-zero status
whenever map.txt is not complete. objmap-preview draws map.obj seen from
above, each triangle in the colour of its terrain code, and lists the
unknown materials and the faulty triangles with their lines.
objmap-reverse writes a map.txt back as an OBJ mesh with its material
library, which objmap converts into the same map.txt.")
set(CPACK_PACKAGE_CONTACT "${OBJMAP_PACKAGE_CONTACT}")
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
# Depends computed from what the built programs link against.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
include(CPack)
