# 64-bit ARM Linux with Debian's cross compiler and the multiarch :arm64 libraries installed
# beside the build machine's own (tools/cross/test-arm64.sh installs both). Programs built here
# run under qemu-user.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_LIBRARY_ARCHITECTURE aarch64-linux-gnu)

set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)

# GCC on aarch64 notes every function that takes a small struct by value, since GCC 10 passes
# some of them differently: everything here is built by one compiler, so the note says nothing.
set(CMAKE_C_FLAGS_INIT "-Wno-psabi")
set(CMAKE_CXX_FLAGS_INIT "-Wno-psabi")

# -L / and not -L /usr/aarch64-linux-gnu: with libc6:arm64 installed the latter mixes two glibc
# builds (the cross toolchain's loader with the multiarch libc) and every new thread hangs.
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-aarch64 -L /)

# Libraries and headers come from the multiarch folders under /usr, so the root stays /; only
# the target's pkg-config files are read.
set(ENV{PKG_CONFIG_LIBDIR} "/usr/lib/aarch64-linux-gnu/pkgconfig:/usr/share/pkgconfig")
set(ENV{PKG_CONFIG_PATH} "")

# Debian ships JUCE's CMake package (with juceaide, which runs on the build machine) in the build
# machine's own library folder, which the search for aarch64 packages does not look in.
if(NOT JUCE_DIR)
  execute_process(COMMAND dpkg-architecture -qDEB_BUILD_MULTIARCH
                  OUTPUT_VARIABLE tessock_build_multiarch OUTPUT_STRIP_TRAILING_WHITESPACE)
  file(GLOB tessock_juce_dirs "/usr/lib/${tessock_build_multiarch}/cmake/JUCE-*")
  if(tessock_juce_dirs)
    list(GET tessock_juce_dirs 0 tessock_juce_dir)
    set(JUCE_DIR "${tessock_juce_dir}" CACHE PATH "JUCE's CMake package")
  endif()
endif()
