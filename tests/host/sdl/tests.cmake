# The SDL host's own tests, run with SDL's dummy video and disk audio drivers.
if(TARGET skarnfeld_sdl)
  file(GLOB SDL_TEST_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/sdl/*.cpp)
  add_executable(skarnfeld_sdl_tests ${SDL_TEST_SOURCES})
  target_link_libraries(skarnfeld_sdl_tests PRIVATE skarnfeld_sdl GTest::gtest_main)
  # The sound timing test needs the machine to itself.
  gtest_discover_tests(skarnfeld_sdl_tests WORKING_DIRECTORY ${CMAKE_BINARY_DIR}
    DISCOVERY_TIMEOUT 60 PROPERTIES RUN_SERIAL TRUE)
endif()
if(TARGET skarnfeld_sdl_tests)
  target_compile_definitions(skarnfeld_sdl_tests PRIVATE
    SKARNFELD_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
    SKARNFELD_GAME="$<TARGET_FILE:skarnfeld>"
    SKARNFELD_VERSION="${PROJECT_VERSION}"
    SKARNFELD_BUILD_TREE_DATA=$<BOOL:${SKARNFELD_BUILD_TREE_DATA}>)
  add_dependencies(skarnfeld_sdl_tests skarnfeld)
endif()
