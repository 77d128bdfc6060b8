# Cross-compiling for 64-bit Windows with Debian's mingw-w64 (the POSIX-threads
# flavour, which gives std::thread and std::mutex).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(OV_MINGW_PREFIX x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${OV_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${OV_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${OV_MINGW_PREFIX}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${OV_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The programs run under wine, which finds no compiler runtime DLLs: link them in.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
