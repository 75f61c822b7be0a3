// win32.h of the Windows build: the system's own API. The build puts this
// folder, not platform/win32, on the include path.
#pragma once

// The units call std::min and std::max; <windows.h> would define macros of
// those names.
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
