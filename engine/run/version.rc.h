// The version both programs' resources carry (Explorer's Properties shows it). The window's
// header shows its own copy, VERSION in window/texts.h.
#define AE_VERSION_MAJOR 3
#define AE_VERSION_MINOR 3
#define AE_VERSION_PATCH 3
#define AE_VERSION_BUILD 0
#define AE_FILE_VERSION_TEXT "3.3.3.0"
#define AE_PRODUCT_VERSION_TEXT "3.3.3"
