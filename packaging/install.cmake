# Installing the game the way a desktop game is installed, and a Debian package of it.
include(GNUInstallDirs)

if(TARGET skarnfeld)
  install(TARGETS skarnfeld RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()
install(FILES data/NATO.CTY data/WTO.CTY data/CITY.CTY data/WELCOME.SGF data/WORLD.SGF
              data/CITYPIC.SGF
        DESTINATION ${CMAKE_INSTALL_DATADIR}/skarnfeld)
install(FILES packaging/skarnfeld.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES packaging/skarnfeld.png
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/64x64/apps)
install(FILES packaging/skarnfeld.6 DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME skarnfeld)
set(CPACK_PACKAGE_VENDOR "The Skarnfeld team")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Vorhaxa: Skarnfeld, a missile war strategy game")
set(CPACK_PACKAGE_DESCRIPTION
    "A faithful remake of a 1980s PC strategy game: a missile war between NATO and the WTO, with neutral cities, on an EGA world map with PC-speaker sound.")
set(CPACK_PACKAGE_CONTACT "The Skarnfeld team <skarnfeld@users.noreply.example>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
include(CPack)

# Checks the installed file list by installing into a scratch DESTDIR.
if(SKARNFELD_TESTS)
  if(TARGET skarnfeld)
    set(installsGame ON)
  endif()
  add_test(NAME install_file_list
           COMMAND ${CMAKE_COMMAND} -E env DESTDIR=${CMAKE_BINARY_DIR}/install-check
                   ${CMAKE_COMMAND} -DBUILD_DIR=${CMAKE_BINARY_DIR}
                   -DSCRATCH=${CMAKE_BINARY_DIR}/install-check -DWITH_GAME=${installsGame}
                   -P ${CMAKE_SOURCE_DIR}/tests/packaging/check_install.cmake)
endif()
