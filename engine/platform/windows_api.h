#pragma once
// The Windows API for the platform branches, with std::min and std::max kept usable. Empty
// elsewhere.
#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#endif
