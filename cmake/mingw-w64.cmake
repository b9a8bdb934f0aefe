# Cross build for 64-bit Windows with Debian's MinGW-w64 (posix threads).
#   cmake -S . -B build-windows -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake
# Against the libraries that scripts/windows-deps builds (Qt, ICU, zlib,
# libxlsxwriter, nlohmann-json), the real program:
#   cmake -S . -B build-windows-real -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake \
#         -DTALVORO_WINDOWS_DEPS=$(scripts/windows-deps --prefix)
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(TALVORO_MINGW_PREFIX x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${TALVORO_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${TALVORO_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${TALVORO_MINGW_PREFIX}-windres)

# Taken from the environment too, where CMake's compiler checks find it.
if(DEFINED TALVORO_WINDOWS_DEPS)
  set(ENV{TALVORO_WINDOWS_DEPS} "${TALVORO_WINDOWS_DEPS}")
elseif(DEFINED ENV{TALVORO_WINDOWS_DEPS})
  set(TALVORO_WINDOWS_DEPS "$ENV{TALVORO_WINDOWS_DEPS}")
endif()
# The libraries built for Windows come before Debian's MinGW-w64 packages.
set(CMAKE_FIND_ROOT_PATH ${TALVORO_WINDOWS_DEPS} /usr/${TALVORO_MINGW_PREFIX})
if(TALVORO_WINDOWS_DEPS)
  list(PREPEND CMAKE_PREFIX_PATH "${TALVORO_WINDOWS_DEPS}/qt")
  set(QT_HOST_PATH /usr)
  set(QT_HOST_PATH_CMAKE_DIR /usr/lib/x86_64-linux-gnu/cmake)
  # libxlsxwriter's pkg-config file, and none of the Linux ones.
  set(ENV{PKG_CONFIG_LIBDIR} "${TALVORO_WINDOWS_DEPS}/lib/pkgconfig")
endif()
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Without Qt, the compiler's runtime goes inside each binary, so that
# nothing but our own files has to lie beside Talvoro.exe. Qt's DLLs load
# the runtime's DLLs; then every binary shares them, and with them one heap
# for C++ objects and one unwinder for exceptions between the DLLs.
if(NOT TALVORO_WINDOWS_DEPS)
  set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
  set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static")
  set(CMAKE_MODULE_LINKER_FLAGS_INIT "-static")
endif()
