// The programs' one version: both programs' resources carry it (Explorer's Properties shows it),
// `album_export --version` prints it, the window's header and About show it, and the installer is
// stamped with it. Only #defines, so that the resource compiler reads it too; the texts repeat
// the numbers because the resource compiler joins no strings.
#define AE_VERSION_MAJOR 3
#define AE_VERSION_MINOR 3
#define AE_VERSION_PATCH 3
#define AE_VERSION_BUILD 0
#define AE_FILE_VERSION_TEXT "3.3.3.0"
#define AE_PRODUCT_VERSION_TEXT "3.3.3"
