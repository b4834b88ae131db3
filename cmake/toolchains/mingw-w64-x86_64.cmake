# 64-bit Windows with Debian's mingw-w64 (posix threads, for std::thread and friends).
# Programs are run through Wine: CTest, test discovery and juceaide-free custom steps use the
# emulator; JUCE's own juceaide is the host build Debian's JUCE package points at.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(TESSOCK_MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER   ${TESSOCK_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${TESSOCK_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER  ${TESSOCK_MINGW_TRIPLE}-windres)
set(CMAKE_AR           ${TESSOCK_MINGW_TRIPLE}-gcc-ar-posix)
set(CMAKE_RANLIB       ${TESSOCK_MINGW_TRIPLE}-gcc-ranlib-posix)
set(CMAKE_STRIP        ${TESSOCK_MINGW_TRIPLE}-strip)
set(CMAKE_OBJDUMP      ${TESSOCK_MINGW_TRIPLE}-objdump)

# The target's headers and libraries, plus whatever prefix the build script made for the
# codecs and GoogleTest (CMAKE_PREFIX_PATH is searched inside these roots and outside them).
set(CMAKE_FIND_ROOT_PATH /usr/${TESSOCK_MINGW_TRIPLE} ${CMAKE_PREFIX_PATH})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Only system DLLs beside the module: the C++ runtime and winpthread go in statically.
set(CMAKE_EXE_LINKER_FLAGS_INIT    "-static -static-libgcc -static-libstdc++")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")

find_program(TESSOCK_WINE NAMES wine wine64 PATHS /usr/bin /usr/lib/wine NO_CMAKE_FIND_ROOT_PATH)
if(TESSOCK_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${TESSOCK_WINE})
endif()
