# The platform room's sources: those shared by every system, and one file a
# job of the system being built for (platform/posix or platform/windows).
# Sets objmap_platform_sources.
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
foreach(job file_calls console_setup cpu_count)
  list(APPEND objmap_platform_sources ${objmap_platform_root}/${objmap_platform_system}/${job}.cpp)
endforeach()
