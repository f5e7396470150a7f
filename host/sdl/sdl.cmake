# The real machine: the game in an SDL2 window with sound, keyboard, mouse and printer.
find_package(SDL2 REQUIRED)
find_package(PkgConfig REQUIRED)
# --speech speaks through speech-dispatcher's client library.
pkg_check_modules(SPEECHD REQUIRED IMPORTED_TARGET speech-dispatcher)

file(GLOB SDL_HOST_SOURCES CONFIGURE_DEPENDS
  ${CMAKE_SOURCE_DIR}/host/sdl/*.cpp ${CMAKE_SOURCE_DIR}/host/common/*.cpp)
list(FILTER SDL_HOST_SOURCES EXCLUDE REGEX ".*/sdl_main\\.cpp$")
list(FILTER SDL_HOST_SOURCES EXCLUDE REGEX ".*/sdl_bench\\.cpp$")
add_library(skarnfeld_sdl STATIC ${SDL_HOST_SOURCES})
target_link_libraries(skarnfeld_sdl PUBLIC skarnfeld_game SDL2::SDL2 ZLIB::ZLIB PkgConfig::SPEECHD)

add_executable(skarnfeld ${CMAKE_SOURCE_DIR}/host/sdl/sdl_main.cpp)
target_link_libraries(skarnfeld PRIVATE skarnfeld_sdl)

if(SKARNFELD_BENCH)
  find_package(benchmark REQUIRED)
  add_executable(skarnfeld_sdl_bench ${CMAKE_SOURCE_DIR}/host/sdl/sdl_bench.cpp)
  target_link_libraries(skarnfeld_sdl_bench PRIVATE skarnfeld_sdl benchmark::benchmark)
endif()

include(GNUInstallDirs)
target_compile_definitions(skarnfeld_sdl PRIVATE
  SKARNFELD_INSTALL_BINDIR="${CMAKE_INSTALL_FULL_BINDIR}"
  SKARNFELD_INSTALL_DATADIR="${SKARNFELD_INSTALL_FULL_DATADIR}")
# A binary run from this build tree plays with the source tree's data. Packages turn it
# off, so that no path of the machine that built them is compiled in.
option(SKARNFELD_BUILD_TREE_DATA "Let a binary in the build tree use the source tree's data" ON)
if(SKARNFELD_BUILD_TREE_DATA)
  target_compile_definitions(skarnfeld_sdl PRIVATE
    SKARNFELD_BUILD_DIR="${CMAKE_BINARY_DIR}"
    SKARNFELD_SOURCE_DATA="${CMAKE_SOURCE_DIR}/data")
endif()
target_compile_definitions(skarnfeld PRIVATE SKARNFELD_VERSION="${PROJECT_VERSION}")
