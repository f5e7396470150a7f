# The web edition (Emscripten): the game with the browser's host, built into a site
# folder with the page, its script, the .js and .wasm and the game's data inside.
set(SKARNFELD_SITE_DIR "${CMAKE_BINARY_DIR}/site" CACHE PATH "Where the web site is assembled")

file(GLOB WEB_HOST_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/host/web/*.cpp)
add_executable(engine ${WEB_HOST_SOURCES} ${CMAKE_SOURCE_DIR}/host/common/screen_text.cpp
                      ${CMAKE_SOURCE_DIR}/host/common/cp437.cpp)
# The line feed and the screen mirror for screen readers (host/web/web_speech.cpp).
target_sources(engine PRIVATE ${CMAKE_SOURCE_DIR}/host/common/line_feed.cpp
  ${CMAKE_SOURCE_DIR}/host/common/announcement.cpp ${CMAKE_SOURCE_DIR}/host/common/screen_mirror.cpp)
target_link_libraries(engine PRIVATE skarnfeld_game)

# Exceptions carry the game's run-time errors; ASYNCIFY lets every wait return to the page.
set(WEB_COMPILE_OPTIONS -fexceptions -O2)
target_compile_options(skarnfeld_game PRIVATE ${WEB_COMPILE_OPTIONS})
target_compile_options(engine PRIVATE ${WEB_COMPILE_OPTIONS})
file(GLOB WEB_DATA_FILES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/data/*.CTY ${CMAKE_SOURCE_DIR}/data/*.SGF)
set(WEB_DATA_DIR ${CMAKE_BINARY_DIR}/data)
add_custom_command(OUTPUT ${WEB_DATA_DIR}/.copied
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${WEB_DATA_DIR}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${WEB_DATA_DIR}
  COMMAND ${CMAKE_COMMAND} -E copy ${WEB_DATA_FILES} ${WEB_DATA_DIR}
  COMMAND ${CMAKE_COMMAND} -E touch ${WEB_DATA_DIR}/.copied
  DEPENDS ${WEB_DATA_FILES})
add_custom_target(engine_data DEPENDS ${WEB_DATA_DIR}/.copied)
add_dependencies(engine engine_data)
target_link_options(engine PRIVATE
  -fexceptions
  -O2
  -sASYNCIFY
  "-sASYNCIFY_IMPORTS=['web_wait','web_storage_open','web_storage_sync']"
  -sASYNCIFY_STACK_SIZE=65536
  -sALLOW_MEMORY_GROWTH
  -sENVIRONMENT=web
  -sEXIT_RUNTIME=0
  "-sEXPORTED_FUNCTIONS=['_main','_web_screen_text']"
  "-sEXPORTED_RUNTIME_METHODS=['UTF8ToString']"
  -lidbfs.js
  "SHELL:--embed-file ${WEB_DATA_DIR}@/data"
  "SHELL:--exclude-file ${WEB_DATA_DIR}/.copied")
set_target_properties(engine PROPERTIES SUFFIX ".js" RUNTIME_OUTPUT_DIRECTORY ${SKARNFELD_SITE_DIR})

# The page itself: copied as written.
file(GLOB WEB_PAGE_FILES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/host/web/site/*)
foreach(page_file ${WEB_PAGE_FILES})
  get_filename_component(page_name ${page_file} NAME)
  list(APPEND WEB_PAGE_OUTPUTS ${SKARNFELD_SITE_DIR}/${page_name})
  add_custom_command(OUTPUT ${SKARNFELD_SITE_DIR}/${page_name}
    COMMAND ${CMAKE_COMMAND} -E copy ${page_file} ${SKARNFELD_SITE_DIR}/${page_name}
    DEPENDS ${page_file})
endforeach()
add_custom_target(site ALL DEPENDS engine ${WEB_PAGE_OUTPUTS})
