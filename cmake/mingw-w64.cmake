# Shared part of the toolchain files for the mingw-w64 cross compilers (the -posix variants,
# which carry std::thread). The including file sets TALVEK_MINGW_TRIPLET and
# TALVEK_WINE_ARCH first.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_C_COMPILER ${TALVEK_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${TALVEK_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${TALVEK_MINGW_TRIPLET}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${TALVEK_MINGW_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Test programs, and the test discovery at build time, run under wine in a prefix of the build
# directory's own, so that neither depends on the machine's ~/.wine.
set(CMAKE_CROSSCOMPILING_EMULATOR
    ${CMAKE_CURRENT_LIST_DIR}/wine-run.sh ${TALVEK_WINE_ARCH} ${CMAKE_BINARY_DIR}/wine-${TALVEK_WINE_ARCH})
