# Fuzz targets (clang's libFuzzer) for the readers of the game's files. Configure with
# CC=clang CXX=clang++ -DSKARNFELD_FUZZ=ON -DSKARNFELD_SANITIZE=ON; see tests/fuzz/README.md.
if(SKARNFELD_FUZZ)
  file(GLOB FUZZ_TARGETS CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/fuzz/fuzz_*.cpp)
  foreach(source ${FUZZ_TARGETS})
    get_filename_component(name ${source} NAME_WE)
    add_executable(${name} ${source})
    target_link_libraries(${name} PRIVATE skarnfeld_headless)
    target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  endforeach()
endif()
