# The PC font: Debian's console fonts (package console-setup-linux) are converted at
# build time into font_data.cpp by the host tool fontgen; nothing is read at run time.
set(SKARNFELD_CONSOLE_FONT_DIR "/usr/share/consolefonts" CACHE PATH
    "Directory of the console fonts (*.psf.gz) the PC font is made from")
# Each character comes from the first family that shows it with a glyph of its own,
# unless tools/data/fontgen/drawn_glyphs.txt has it drawn by hand.
set(FONT_FAMILIES Uni2-VGA FullGreek-VGA FullCyrSlav-VGA)

# A cross build (the web edition) takes the font a native build generated.
set(SKARNFELD_FONT_DATA "" CACHE FILEPATH "A generated font_data.cpp to use instead of generating one")
if(SKARNFELD_FONT_DATA)
  set(FONT_DATA_SOURCE ${SKARNFELD_FONT_DATA})
  return()
endif()

find_program(GZIP_PROGRAM gzip REQUIRED)
add_executable(skarnfeld_fontgen ${PROJECT_SOURCE_DIR}/tools/data/fontgen/fontgen.cpp
                                 ${PROJECT_SOURCE_DIR}/tools/data/fontgen/psf_font.cpp)

set(FONT_WORK_DIR ${CMAKE_BINARY_DIR}/font)
set(FONT_DATA_SOURCE ${FONT_WORK_DIR}/font_data.cpp)
set(FONT_DRAWN_GLYPHS ${PROJECT_SOURCE_DIR}/tools/data/fontgen/drawn_glyphs.txt)
set(FONT_ARGUMENTS "")
set(FONT_FILES "")
foreach(height 8 14 16)
  foreach(family ${FONT_FAMILIES})
    set(packed ${SKARNFELD_CONSOLE_FONT_DIR}/${family}${height}.psf.gz)
    set(unpacked ${FONT_WORK_DIR}/${family}${height}.psf)
    if(NOT EXISTS ${packed})
      message(FATAL_ERROR "${packed} is missing: install the Debian package console-setup-linux")
    endif()
    add_custom_command(OUTPUT ${unpacked}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${FONT_WORK_DIR}
      COMMAND ${GZIP_PROGRAM} -dc ${packed} > ${unpacked}
      DEPENDS ${packed}
      COMMENT "Unpacking console font ${family}${height}")
    list(APPEND FONT_ARGUMENTS ${height}=${unpacked})
    list(APPEND FONT_FILES ${unpacked})
  endforeach()
endforeach()

add_custom_command(OUTPUT ${FONT_DATA_SOURCE}
  COMMAND skarnfeld_fontgen ${FONT_DATA_SOURCE} ${FONT_DRAWN_GLYPHS} ${FONT_ARGUMENTS}
  DEPENDS skarnfeld_fontgen ${FONT_DRAWN_GLYPHS} ${FONT_FILES}
  COMMENT "Generating the PC font"
  VERBATIM)
add_custom_target(skarnfeld_font_data DEPENDS ${FONT_DATA_SOURCE})
