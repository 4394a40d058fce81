# XXH3 hashes of the cached files. The Linux build links Debian's libxxhash; the Windows builds
# compile its single header inline (XXH_INLINE_ALL), so the static programs need no library.
add_library(ae_xxhash INTERFACE)
if(WIN32)
  find_path(XXHASH_INCLUDE_DIR xxhash.h)  # vcpkg's port, for MSVC
  if(NOT XXHASH_INCLUDE_DIR)
    # The cross build takes Debian's header alone, so that no other header of the host is seen.
    find_file(XXHASH_HOST_HEADER xxhash.h PATHS /usr/include NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH REQUIRED)
    configure_file(${XXHASH_HOST_HEADER} ${CMAKE_BINARY_DIR}/xxhash_header/xxhash.h COPYONLY)
    set(XXHASH_INCLUDE_DIR ${CMAKE_BINARY_DIR}/xxhash_header)
  endif()
  target_include_directories(ae_xxhash SYSTEM INTERFACE ${XXHASH_INCLUDE_DIR})
  target_compile_definitions(ae_xxhash INTERFACE XXH_INLINE_ALL)
else()
  find_package(PkgConfig REQUIRED)
  pkg_check_modules(XXHASH REQUIRED IMPORTED_TARGET libxxhash)
  target_link_libraries(ae_xxhash INTERFACE PkgConfig::XXHASH)
  # Debian's library also exports XXH3 through its processor dispatch (AVX2 or AVX-512 where the
  # processor has them), about twice as fast as the SSE2 entry points.
  include(CheckCXXSourceCompiles)
  set(CMAKE_REQUIRED_LIBRARIES PkgConfig::XXHASH)
  check_cxx_source_compiles([[
    #include <xxh_x86dispatch.h>
    int main() { return XXH3_128bits_update_dispatch(nullptr, nullptr, 0) == XXH_OK; }
  ]] AE_XXH3_DISPATCH)
  unset(CMAKE_REQUIRED_LIBRARIES)
  if(AE_XXH3_DISPATCH)
    target_compile_definitions(ae_xxhash INTERFACE AE_XXH3_DISPATCH)
  endif()
endif()
