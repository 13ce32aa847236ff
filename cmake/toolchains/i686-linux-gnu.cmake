# 32-bit x86 Linux with Debian's cross compiler and multi-arch libraries (Qt, GoogleTest :i386).
# The programs run here directly; Qt's code generators (moc, rcc, uic) are the build machine's.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR i686)
set(CMAKE_C_COMPILER i686-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER i686-linux-gnu-g++)
set(CMAKE_LIBRARY_ARCHITECTURE i386-linux-gnu)
set(QT_HOST_PATH /usr CACHE PATH "Where the build machine's Qt tools are installed")
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
# Libraries found through pkg-config are the target's too.
set(ENV{PKG_CONFIG_LIBDIR} /usr/lib/i386-linux-gnu/pkgconfig:/usr/share/pkgconfig)
