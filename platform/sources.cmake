# The platform room's sources: those shared by every system, and one file a
# job of the system being built for (platform/posix or platform/windows).
# Sets objmap_platform_sources, objmap_platform_include_dir (where the
# system's records are, for platform/threads.h) and
# objmap_platform_definitions (what the system's C library does best).
set(objmap_platform_root ${CMAKE_CURRENT_LIST_DIR})
if(WIN32)
  set(objmap_platform_system windows)
else()
  set(objmap_platform_system posix)
endif()
set(objmap_platform_sources
  ${objmap_platform_root}/files.cpp
  ${objmap_platform_root}/console_streams.cpp
  ${objmap_platform_root}/error_text.cpp
  ${objmap_platform_root}/worker_threads.cpp
)
foreach(job file_calls console_setup cpu_count threads)
  list(APPEND objmap_platform_sources ${objmap_platform_root}/${objmap_platform_system}/${job}.cpp)
endforeach()
set(objmap_platform_include_dir ${objmap_platform_root}/${objmap_platform_system})
# Windows' C library finds a byte a byte at a time, slower than the inline search
# for a large block; elsewhere its memchr may run a wider vector unit than SSE2.
set(objmap_platform_definitions)
if(WIN32)
  set(objmap_platform_definitions OBJMAP_MEMCHR_GOES_BYTE_BY_BYTE)
endif()
