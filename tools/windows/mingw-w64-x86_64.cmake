# Cross-builds the Windows edition (64-bit) with Debian's mingw-w64 in its posix thread
# model, which C++ threads need. Programs built here run under Wine through wine-run.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(SKARNFELD_MINGW_TRIPLET x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${SKARNFELD_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${SKARNFELD_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${SKARNFELD_MINGW_TRIPLET}-windres)
# The POSIX parts of mingw-w64's C library (localtime_r, M_PI), which glibc offers
# without asking.
set(CMAKE_C_FLAGS_INIT "-D_POSIX_C_SOURCE=200809L")
set(CMAKE_CXX_FLAGS_INIT "-D_POSIX_C_SOURCE=200809L")
# Release at -O2, as the Linux edition is built (GCC 12 warns falsely at -O3).
set(CMAKE_C_FLAGS_RELEASE_INIT "-O2 -DNDEBUG")
set(CMAKE_CXX_FLAGS_RELEASE_INIT "-O2 -DNDEBUG")

# Libraries and headers come from the cross prefix and from SKARNFELD_WINDOWS_DEPS (SDL2,
# OpenSSL and GoogleTest as tools/windows/build makes them); the build machine's own are
# never taken.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES SKARNFELD_WINDOWS_DEPS)
set(CMAKE_FIND_ROOT_PATH /usr/${SKARNFELD_MINGW_TRIPLET} ${SKARNFELD_WINDOWS_DEPS})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The C and C++ runtimes, winpthreads, zlib and OpenSSL are linked in, so that the programs
# need no DLL but SDL2.dll and Windows's own.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
set(ZLIB_USE_STATIC_LIBS ON)
set(OPENSSL_USE_STATIC_LIBS ON)

# The tests and their discovery run under Wine.
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/wine-run)
