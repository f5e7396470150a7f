# The Windows edition as it is handed out: one folder with the game, SDL2.dll, its data in
# data\, the licences and a read-me, packed as a zip (target windows_zip) and as an
# installer made with NSIS (target windows_installer). Text files get Windows's line ends.
set(SKARNFELD_PACKAGE_DIR ${CMAKE_BINARY_DIR} CACHE PATH
    "Folder the zip and the installer are written to")
set(SKARNFELD_WINDOWS_NAME skarnfeld-${PROJECT_VERSION}-windows-x64)
set(SKARNFELD_WINDOWS_ZIP ${SKARNFELD_PACKAGE_DIR}/${SKARNFELD_WINDOWS_NAME}.zip)
set(SKARNFELD_WINDOWS_SETUP ${SKARNFELD_PACKAGE_DIR}/${SKARNFELD_WINDOWS_NAME}-setup.exe)

# SDL2.dll lies beside the programs of the build too, so that they and the tests start.
find_package(SDL2 REQUIRED)
add_custom_command(OUTPUT ${PROJECT_BINARY_DIR}/SDL2.dll
  COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:SDL2::SDL2> ${PROJECT_BINARY_DIR}/SDL2.dll
  DEPENDS $<TARGET_FILE:SDL2::SDL2>
  VERBATIM)
add_custom_target(windows_sdl2_dll DEPENDS ${PROJECT_BINARY_DIR}/SDL2.dll)
add_dependencies(skarnfeld_sdl windows_sdl2_dll)
install(TARGETS skarnfeld RUNTIME DESTINATION .)
install(FILES $<TARGET_FILE:SDL2::SDL2> DESTINATION .)
install(FILES data/NATO.CTY data/WTO.CTY data/CITY.CTY data/WELCOME.SGF data/WORLD.SGF
              data/CITYPIC.SGF
        DESTINATION data)

# Each text by its name in the package, then the file it is made from.
set(windowsTexts
  README.txt ${CMAKE_CURRENT_LIST_DIR}/README.txt
  LICENSE.txt ${PROJECT_SOURCE_DIR}/LICENSE
  COPYRIGHT.txt ${PROJECT_SOURCE_DIR}/debian/copyright
  licences/SDL2.txt ${SKARNFELD_WINDOWS_DEPS}/share/licenses/SDL2/LICENSE.txt
  licences/gcc-runtime.txt /usr/share/doc/gcc-mingw-w64-base/copyright
  licences/mingw-w64-runtime.txt /usr/share/doc/mingw-w64-common/copyright
  licences/zlib.txt /usr/share/doc/libz-mingw-w64/copyright
  licences/OpenSSL.txt ${SKARNFELD_WINDOWS_DEPS}/share/licenses/openssl/LICENSE.txt)
set(textDir ${CMAKE_BINARY_DIR}/windows-texts)
while(windowsTexts)
  list(POP_FRONT windowsTexts name source)
  file(READ ${source} text)
  string(REPLACE "\r\n" "\n" text "${text}")
  string(REPLACE "\n" "\r\n" text "${text}")
  file(WRITE ${textDir}/${name} "${text}")
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${source})
  get_filename_component(folder ${name} DIRECTORY)
  install(FILES ${textDir}/${name} DESTINATION ./${folder})
endwhile()

# The folder staged anew each time, the same bytes from the same tree, with the lists of
# its files; then packed with its name as the zip's one folder.
set(stageRoot ${CMAKE_BINARY_DIR}/windows-stage)
set(stage ${stageRoot}/${SKARNFELD_WINDOWS_NAME})
set(lists ${CMAKE_BINARY_DIR}/windows-lists)
add_custom_target(windows_stage
  COMMAND ${CMAKE_COMMAND} -DBUILD=${CMAKE_BINARY_DIR} -DSOURCE=${PROJECT_SOURCE_DIR}
          -DSTAGE=${stage} -DSTRIP=${CMAKE_STRIP} -P ${CMAKE_CURRENT_LIST_DIR}/stage.cmake
  COMMAND ${CMAKE_COMMAND} -DSTAGE=${stage} -DOUT=${lists}
          -P ${CMAKE_CURRENT_LIST_DIR}/file_lists.cmake
  DEPENDS skarnfeld
  COMMENT "Staging the Windows edition in ${stage}"
  VERBATIM)
add_custom_target(windows_zip
  COMMAND ${CMAKE_COMMAND} -E make_directory ${SKARNFELD_PACKAGE_DIR}
  COMMAND ${CMAKE_COMMAND} -E chdir ${stageRoot}
          ${CMAKE_COMMAND} -E tar cf ${SKARNFELD_WINDOWS_ZIP} --format=zip
          --files-from=${lists}/zip-files.txt
  COMMENT "Packing ${SKARNFELD_WINDOWS_ZIP}"
  VERBATIM)
add_dependencies(windows_zip windows_stage)

find_program(MAKENSIS makensis)
if(MAKENSIS)
  set(icon ${PROJECT_SOURCE_DIR}/host/sdl/windows/skarnfeld.ico)
  add_custom_target(windows_installer
    COMMAND ${MAKENSIS} -V2 -DVERSION=${PROJECT_VERSION} -DSTAGE=${stage} -DLISTS=${lists}
            -DICON=${icon} -DOUTFILE=${SKARNFELD_WINDOWS_SETUP}
            ${CMAKE_CURRENT_LIST_DIR}/skarnfeld.nsi
    COMMENT "Making ${SKARNFELD_WINDOWS_SETUP}"
    VERBATIM)
  add_dependencies(windows_installer windows_stage)
endif()

# The installer installs and uninstalls silently under Wine, and is made again the same
# (tools/windows/build --test makes it first).
if(SKARNFELD_TESTS AND MAKENSIS)
  find_package(Python3 REQUIRED COMPONENTS Interpreter)
  add_test(NAME windows_installer
    COMMAND ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/tests/packaging/windows_installer_test.py
      --setup ${SKARNFELD_WINDOWS_SETUP} --wine ${CMAKE_CROSSCOMPILING_EMULATOR})
  set_tests_properties(windows_installer PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 240 COST 50)
  # It makes the installer again, so that no other test may use it meanwhile.
  add_test(NAME windows_installer_reproducible
    COMMAND ${CMAKE_COMMAND} -DBUILD=${CMAKE_BINARY_DIR} -DSETUP=${SKARNFELD_WINDOWS_SETUP}
      -P ${PROJECT_SOURCE_DIR}/tests/packaging/windows_installer_reproducible.cmake)
  set_tests_properties(windows_installer_reproducible PROPERTIES RUN_SERIAL TRUE TIMEOUT 240)
endif()
