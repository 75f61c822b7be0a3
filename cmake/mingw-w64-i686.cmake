# The native 32-bit (x86) Windows build: build-windows-x86/, tested in a
# 32-bit Wine prefix (WINEARCH=win32, Debian's wine32).
set(CMAKE_SYSTEM_PROCESSOR x86)
set(MINGW_TRIPLET i686-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64-toolchain.cmake)
