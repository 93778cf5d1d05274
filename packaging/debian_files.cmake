# The files a Debian package wants beside the programs, made at configure time
# in the build directory: manual pages, the copyright file, the changelog. An
# edit of their sources makes the next build configure again.

# Debian wants manual pages and changelogs compressed at the highest level,
# with no file name or time in the header (so the same sources give the same
# package).
find_program(OBJMAP_GZIP gzip)
if(NOT OBJMAP_GZIP)
  message(STATUS "gzip not found: the manual pages and the changelog are installed uncompressed")
endif()

# Sets result_variable to source_file compressed into output_file.gz, or to
# source_file itself when there is no gzip.
function(compress_for_debian source_file output_file result_variable)
  if(NOT OBJMAP_GZIP)
    set(${result_variable} ${source_file} PARENT_SCOPE)
    return()
  endif()
  execute_process(COMMAND ${OBJMAP_GZIP} -9 -n -c ${source_file}
                  OUTPUT_FILE ${output_file}.gz RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "gzip of ${source_file} failed: ${status}")
  endif()
  set(${result_variable} ${output_file}.gz PARENT_SCOPE)
endfunction()

# The manual page of a program, packaging/<program>.1, given the version.
function(make_manual_page program result_variable)
  set(page ${PROJECT_BINARY_DIR}/man/${program}.1)
  configure_file(${CMAKE_CURRENT_FUNCTION_LIST_DIR}/${program}.1 ${page} @ONLY)
  compress_for_debian(${page} ${page} compressed)
  set(${result_variable} ${compressed} PARENT_SCOPE)
endfunction()

# The copyright file in Debian's machine-readable format, its licence text
# taken from LICENSE: paragraphs of a field's text are indented by a space and
# an empty line stands as " .".
function(make_debian_copyright result_variable)
  file(READ ${PROJECT_SOURCE_DIR}/LICENSE licence)
  # Read, not copied: named so that an edit of LICENSE configures again too.
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/LICENSE)
  string(REGEX MATCH "Copyright \\(c\\) ([^\n]+)" notice "${licence}")
  set(holder "${CMAKE_MATCH_1}")
  # The licence's own text starts after its copyright line.
  string(REGEX REPLACE "^.*Copyright \\(c\\) [^\n]+\n\n" "" terms "${licence}")
  string(STRIP "${terms}" terms)
  string(REPLACE "\n\n" "\n.\n" terms "${terms}")
  string(REPLACE "\n" "\n " terms "${terms}")
  file(WRITE ${PROJECT_BINARY_DIR}/debian/copyright
       "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n"
       "Upstream-Name: ${PROJECT_NAME}\n"
       "\n"
       "Files: *\n"
       "Copyright: ${holder}\n"
       "License: Expat\n"
       " ${terms}\n")
  set(${result_variable} ${PROJECT_BINARY_DIR}/debian/copyright PARENT_SCOPE)
endfunction()

# The changelog of the native package, packaging/changelog, whose latest
# entry must be the version project() gives.
function(make_debian_changelog result_variable)
  set(changelog ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/changelog)
  configure_file(${changelog} ${PROJECT_BINARY_DIR}/debian/changelog COPYONLY)
  file(STRINGS ${changelog} latest LIMIT_COUNT 1)
  string(REGEX MATCH "^${PROJECT_NAME} \\(([^)]*)\\)" entry "${latest}")
  set(entry_version "${CMAKE_MATCH_1}")
  if(NOT entry OR NOT entry_version STREQUAL PROJECT_VERSION)
    message(FATAL_ERROR "packaging/changelog's latest entry is not for ${PROJECT_NAME} ${PROJECT_VERSION}, "
                        "the version project() gives: add an entry for it at the top")
  endif()
  compress_for_debian(${PROJECT_BINARY_DIR}/debian/changelog ${PROJECT_BINARY_DIR}/debian/changelog compressed)
  set(${result_variable} ${compressed} PARENT_SCOPE)
endfunction()
