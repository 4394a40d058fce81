# The cross build on Debian (scripts/windows.sh): mingw-w64, everything linked statically so that
# album_export.exe needs only the system's own DLLs. The libraries Debian has no mingw build of
# come from AE_WIN_DEPS; the header-only libraries and GoogleTest from Debian's packages' sources.
if(NOT AE_WIN_DEPS)
  message(FATAL_ERROR "AE_WIN_DEPS must name the folder of the cross-built dependencies")
endif()
list(APPEND CMAKE_PREFIX_PATH ${AE_WIN_DEPS})
set(OPENSSL_USE_STATIC_LIBS TRUE)

# The window: a static qtbase cross-built by scripts/windows/qt.sh (AE_WIN_QT), with Debian's own
# Qt of the same version as the host tools (moc, uic, rcc).
if(AE_WIN_QT)
  list(APPEND CMAKE_PREFIX_PATH ${AE_WIN_QT})
  list(APPEND CMAKE_FIND_ROOT_PATH ${AE_WIN_QT})
  file(GLOB host_qt /usr/lib/*/cmake/Qt6HostInfo)
  if(NOT host_qt)
    message(FATAL_ERROR "The Windows window needs Debian's Qt 6 as its host tools (qt6-base-dev)")
  endif()
  list(GET host_qt 0 host_qt)
  get_filename_component(QT_HOST_PATH_CMAKE_DIR ${host_qt} DIRECTORY)
  set(QT_HOST_PATH /usr)
  find_package(Qt6 REQUIRED COMPONENTS Widgets Test)
endif()

# GCC 12 sees overlapping copies in std::string's operator+ where there are none (GCC bug 105651);
# with warnings as errors that false alarm would stop the build.
add_compile_options($<$<COMPILE_LANGUAGE:CXX>:-Wno-restrict>)
add_link_options(-static -static-libgcc -static-libstdc++)
set(THREADS_PREFER_PTHREAD_FLAG ON)

# Header-only libraries: their folders alone, never the host's whole /usr/include.
set(header_only ${CMAKE_BINARY_DIR}/header_only)
file(MAKE_DIRECTORY ${header_only})
file(CREATE_LINK /usr/include/nlohmann ${header_only}/nlohmann SYMBOLIC)
file(CREATE_LINK /usr/include/CLI ${header_only}/CLI SYMBOLIC)
add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
set_target_properties(nlohmann_json::nlohmann_json PROPERTIES INTERFACE_INCLUDE_DIRECTORIES ${header_only})
add_library(CLI11::CLI11 INTERFACE IMPORTED)
set_target_properties(CLI11::CLI11 PROPERTIES INTERFACE_INCLUDE_DIRECTORIES ${header_only})

set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
# GoogleTest 1.11 and later name their targets GTest::... themselves.
if(NOT TARGET GTest::gtest)
  add_library(GTest::gtest ALIAS gtest)
  add_library(GTest::gtest_main ALIAS gtest_main)
  add_library(GTest::gmock ALIAS gmock)
endif()

# Tests run under Wine, each in the Wine prefix of this build.
set(AE_WINEPREFIX ${CMAKE_BINARY_DIR}/wineprefix CACHE PATH "Wine prefix for the tests")
set(CMAKE_CROSSCOMPILING_EMULATOR
    env WINEPREFIX=${AE_WINEPREFIX} WINEDEBUG=-all "WINEDLLOVERRIDES=mscoree,mshtml=" /usr/lib/wine/wine64)
