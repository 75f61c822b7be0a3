# The native Windows build with Debian's mingw-w64 (posix threads, for
# std::thread and std::mutex), run under Wine where the build runs its
# programs (test discovery, ctest). Included by the toolchain file of each
# architecture, which sets CMAKE_SYSTEM_PROCESSOR and MINGW_TRIPLET first:
# mingw-w64.cmake (x64) and mingw-w64-i686.cmake (x86).
set(CMAKE_SYSTEM_NAME Windows)

set(CMAKE_C_COMPILER ${MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${MINGW_TRIPLET}-windres)

# Libraries and headers come from the mingw tree only: the host's
# /usr/include holds glibc's headers. Programs the build runs are the host's.
set(CMAKE_FIND_ROOT_PATH /usr/${MINGW_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Wine, refusing to run outside tests/wine/under-wine (see there why); the
# harness's prefix gives it the loader of its bitness.
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/../tests/wine/wine)
