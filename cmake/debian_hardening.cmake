# Debian's hardening flags, as dpkg-buildflags gives them for a package with
# every hardening feature (fortify, stack protector, relro and bindnow), for
# the optimised builds on systems that have dpkg-buildflags: the programs the
# .deb carries are built so. Only the hardening flags are taken: the build
# keeps its own optimisation and debug settings, and no path of the build
# machine goes into the programs. Sets nothing elsewhere, or with
# -DOBJMAP_HARDENING=OFF.
option(OBJMAP_HARDENING "Build with Debian's hardening flags where dpkg-buildflags is found" ON)
find_program(OBJMAP_DPKG_BUILDFLAGS dpkg-buildflags)
if(OBJMAP_HARDENING AND OBJMAP_DPKG_BUILDFLAGS AND NOT WIN32)
  set(objmap_hardening_compile)
  set(objmap_hardening_link)
  foreach(kind CPPFLAGS CXXFLAGS LDFLAGS)
    execute_process(COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all
                            ${OBJMAP_DPKG_BUILDFLAGS} --get ${kind}
                    OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    separate_arguments(flags UNIX_COMMAND "${flags}")
    foreach(flag IN LISTS flags)
      if(flag MATCHES "^-Wl,")
        list(APPEND objmap_hardening_link ${flag})
      elseif(flag MATCHES "^(-D_FORTIFY_SOURCE=|-fstack-protector|-fstack-clash-protection|-fcf-protection|-Wformat|-Werror=format-security)")
        list(APPEND objmap_hardening_compile ${flag})
      endif()
    endforeach()
  endforeach()
  # Fortify needs optimisation: the optimised configurations only.
  set(objmap_optimised "$<CONFIG:Release,RelWithDebInfo,MinSizeRel>")
  foreach(flag IN LISTS objmap_hardening_compile)
    add_compile_options("$<${objmap_optimised}:${flag}>")
  endforeach()
  foreach(flag IN LISTS objmap_hardening_link)
    add_link_options("$<${objmap_optimised}:${flag}>")
  endforeach()
  message(STATUS "Debian hardening flags (optimised builds): ${objmap_hardening_compile} ${objmap_hardening_link}")
endif()
