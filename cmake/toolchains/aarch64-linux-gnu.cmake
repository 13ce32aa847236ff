# 64-bit Arm Linux with Debian's cross compiler and multi-arch libraries (Qt, GoogleTest :arm64).
# Tests and test discovery run the programs under qemu's user-mode emulator, which finds the
# multi-arch C library and loader where the system installs them. Qt's code generators (moc,
# rcc, uic) are the build machine's.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)
set(CMAKE_LIBRARY_ARCHITECTURE aarch64-linux-gnu)
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-aarch64)
set(QT_HOST_PATH /usr CACHE PATH "Where the build machine's Qt tools are installed")
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
# Libraries found through pkg-config are the target's too.
set(ENV{PKG_CONFIG_LIBDIR} /usr/lib/aarch64-linux-gnu/pkgconfig:/usr/share/pkgconfig)
