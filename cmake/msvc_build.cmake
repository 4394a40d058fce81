# A native Windows build with MSVC. The libraries come from vcpkg's manifest mode (vcpkg.json,
# through vcpkg's toolchain file) or from any prefix in CMAKE_PREFIX_PATH that holds the same.
find_package(nlohmann_json CONFIG REQUIRED)
find_package(CLI11 CONFIG REQUIRED)
find_package(GTest CONFIG REQUIRED)
# The window is built where Qt 6 is found (vcpkg.json's "window" feature, or Qt's own installer).
find_package(Qt6 QUIET COMPONENTS Widgets)
