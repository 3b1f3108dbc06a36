# Cross-building for 64-bit Windows with Debian's mingw-w64 (its POSIX
# thread model: the C++ library whole). Used by ./build.sh windows and by
# libs/windows/build_deps.sh for the libraries.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(BRICKFALL_MINGW x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${BRICKFALL_MINGW}-gcc-posix)
set(CMAKE_CXX_COMPILER ${BRICKFALL_MINGW}-g++-posix)
set(CMAKE_RC_COMPILER ${BRICKFALL_MINGW}-windres)
set(CMAKE_FIND_ROOT_PATH /usr/${BRICKFALL_MINGW})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
