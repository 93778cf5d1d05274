# Install rules and the packages made from them.
#   Linux:   cmake --install build --prefix DIR    gives DIR/bin/objmap
#            cpack -G DEB (in build)              gives objmap_VERSION_ARCH.deb
#   Windows: cmake --build build-windows --target package
#            gives objmap-VERSION-win32.zip
if(WIN32)
  # Map makers unpack one folder: the program, its read-me and the example
  # side by side, so a double-click in that folder converts the example.
  install(TARGETS objmap RUNTIME DESTINATION .)
  configure_file(${CMAKE_CURRENT_LIST_DIR}/README-windows.txt ${CMAKE_CURRENT_BINARY_DIR}/README.txt
                 @ONLY NEWLINE_STYLE CRLF)
  install(FILES ${CMAKE_CURRENT_BINARY_DIR}/README.txt ${PROJECT_SOURCE_DIR}/examples/map.obj DESTINATION .)
  set(CPACK_GENERATOR ZIP)
else()
  include(GNUInstallDirs)
  install(TARGETS objmap RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  set(CPACK_GENERATOR TGZ)
endif()

set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Converts a triangulated OBJ terrain mesh (map.obj) into map.txt")
set(CPACK_PACKAGE_CONTACT "objmap developers")
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
# Depends computed from what the built objmap links against.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
include(CPack)
