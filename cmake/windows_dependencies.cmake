# The libraries of the Windows build, found by their headers and file names in the prefixes the
# build was given, whichever toolchain builds it: builds of the device libraries differ in how
# they describe themselves (pkg-config files, CMake files or nothing), but not in what they install.
# MSVC looks for NAME.lib only, hence the names with "lib" in front.
find_package(Threads REQUIRED)
find_package(SQLite3 REQUIRED)
find_package(OpenSSL REQUIRED)

find_path(IMOBILEDEVICE_INCLUDE_DIR libimobiledevice/libimobiledevice.h REQUIRED)
find_library(IMOBILEDEVICE_LIBRARY NAMES imobiledevice-1.0 libimobiledevice-1.0 imobiledevice libimobiledevice REQUIRED)
find_library(USBMUXD_LIBRARY NAMES usbmuxd-2.0 libusbmuxd-2.0 usbmuxd libusbmuxd REQUIRED)
find_library(PLIST_LIBRARY NAMES plist-2.0 libplist-2.0 plist libplist REQUIRED)
# Newer releases of the device library keep their shared helpers in a library of their own.
find_library(IMOBILEDEVICE_GLUE_LIBRARY NAMES imobiledevice-glue-1.0 libimobiledevice-glue-1.0 imobiledevice-glue
             libimobiledevice-glue)

# In link order, for the static libraries of the cross build: each before what it uses.
add_library(ae_device_libraries INTERFACE)
target_include_directories(ae_device_libraries INTERFACE ${IMOBILEDEVICE_INCLUDE_DIR})
target_link_libraries(ae_device_libraries INTERFACE ${IMOBILEDEVICE_LIBRARY})
if(IMOBILEDEVICE_GLUE_LIBRARY)
  target_link_libraries(ae_device_libraries INTERFACE ${IMOBILEDEVICE_GLUE_LIBRARY})
endif()
target_link_libraries(ae_device_libraries INTERFACE ${USBMUXD_LIBRARY} ${PLIST_LIBRARY}
  OpenSSL::SSL OpenSSL::Crypto ws2_32 iphlpapi crypt32 gdi32 user32 advapi32)
