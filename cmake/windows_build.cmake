# The Windows build: the engine, album_export.exe, the window's core, the engine's and the window's
# test suites and, where Qt 6 is at hand, the window itself. Two ways in: cross-built on Debian with
# mingw-w64 (scripts/windows.sh, tests under Wine), or natively with MSVC and the libraries of
# vcpkg's manifest (vcpkg.json). Both find the libraries the same way
# (cmake/windows_dependencies.cmake); only where they come from differs.
enable_language(RC)
# Wide-character Win32 calls throughout; windows.h's min and max macros would break std::min.
add_compile_definitions(UNICODE _UNICODE NOMINMAX)
if(MSVC)
  # The sources are UTF-8 (the Japanese texts); MSVC would read them in the system's code page.
  add_compile_options(/utf-8)
endif()

if(CMAKE_CROSSCOMPILING)
  include(cmake/mingw_build.cmake)
else()
  include(cmake/msvc_build.cmake)
endif()
include(cmake/windows_dependencies.cmake)

enable_testing()
add_subdirectory(engine)
add_subdirectory(tools/samplelib)
add_subdirectory(window)
if(TARGET Qt6::Widgets)
  add_subdirectory(tools/window_shots)
endif()
add_subdirectory(tests)
