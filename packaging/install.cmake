# Installing the game the way a desktop game is installed; debian/ packages the same
# installation. The directories come from packaging/layout.cmake.
if(TARGET skarnfeld)
  install(TARGETS skarnfeld RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()
install(FILES data/NATO.CTY data/WTO.CTY data/CITY.CTY data/WELCOME.SGF data/WORLD.SGF
              data/CITYPIC.SGF
        DESTINATION ${SKARNFELD_INSTALL_DATADIR})
install(FILES packaging/skarnfeld.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES packaging/skarnfeld.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo
        RENAME example.skarnfeld.Skarnfeld.metainfo.xml)
install(FILES packaging/skarnfeld.png
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/64x64/apps)
install(FILES packaging/skarnfeld.6 DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
if(TARGET skarnfeld-server)
  install(TARGETS skarnfeld-server RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(FILES packaging/skarnfeld-server.6 DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
endif()

# Checks the installed file list by installing into a scratch DESTDIR.
if(SKARNFELD_TESTS)
  if(TARGET skarnfeld)
    set(installsGame ON)
  endif()
  if(TARGET skarnfeld-server)
    set(installsServer ON)
  endif()
  add_test(NAME install_file_list
           COMMAND ${CMAKE_COMMAND} -E env DESTDIR=${CMAKE_BINARY_DIR}/install-check
                   ${CMAKE_COMMAND} -DBUILD_DIR=${CMAKE_BINARY_DIR}
                   -DSCRATCH=${CMAKE_BINARY_DIR}/install-check -DWITH_GAME=${installsGame}
                   -DWITH_SERVER=${installsServer}
                   -DBINDIR=${CMAKE_INSTALL_BINDIR} -DDATADIR=${SKARNFELD_INSTALL_DATADIR}
                   -P ${CMAKE_SOURCE_DIR}/tests/packaging/check_install.cmake)
endif()
