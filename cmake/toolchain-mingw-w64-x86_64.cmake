# Cross-building for 64-bit Windows on Debian with the mingw-w64 compilers of the
# posix threads model (std::thread, std::mutex and friends through winpthreads).
#
#   cmake -S . -B build-windows \
#     -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-mingw-w64-x86_64.cmake \
#     -DMICROMETRO_WINDOWS_DEPS="$(bash scripts/windows-deps.sh | tail -1)"
#
# MICROMETRO_WINDOWS_DEPS (a cache variable or an environment variable) is the prefix that
# holds the cross-built libraries. Libraries, headers, CMake packages and pkg-config files
# are looked up there and in the compiler's own Windows sysroot only, never on the host.

set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(MINGW_TRIPLET x86_64-w64-mingw32)
set(MINGW_SYSROOT /usr/${MINGW_TRIPLET})

set(CMAKE_C_COMPILER ${MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${MINGW_TRIPLET}-windres)

if(NOT MICROMETRO_WINDOWS_DEPS AND DEFINED ENV{MICROMETRO_WINDOWS_DEPS})
  set(MICROMETRO_WINDOWS_DEPS "$ENV{MICROMETRO_WINDOWS_DEPS}")
endif()
# The compiler checks run in projects of their own; hand the prefix on to them.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES MICROMETRO_WINDOWS_DEPS)

set(CMAKE_FIND_ROOT_PATH ${MICROMETRO_WINDOWS_DEPS} ${MINGW_SYSROOT})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# pkg-config: the host's tool, reading only the Windows .pc files.
set(_micrometro_pc_dirs "${MINGW_SYSROOT}/lib/pkgconfig")
if(MICROMETRO_WINDOWS_DEPS)
  set(_micrometro_pc_dirs "${MICROMETRO_WINDOWS_DEPS}/lib/pkgconfig:${_micrometro_pc_dirs}")
endif()
set(ENV{PKG_CONFIG_LIBDIR} "${_micrometro_pc_dirs}")
set(ENV{PKG_CONFIG_PATH} "")
set(ENV{PKG_CONFIG_SYSROOT_DIR} "")
unset(_micrometro_pc_dirs)

# Programs carry their C and C++ runtimes and winpthreads inside, so that they start on
# any Windows (and under Wine) with no DLL beside them but the system's own.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")

# Test programs can be run on this machine through Wine, when it is installed.
find_program(MICROMETRO_WINE NAMES wine64 wine
  PATHS /usr/lib/wine NO_DEFAULT_PATH)
find_program(MICROMETRO_WINE NAMES wine64 wine)
if(MICROMETRO_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${MICROMETRO_WINE})
endif()
