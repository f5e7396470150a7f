# Where an installation puts the game and its data, relative to the prefix. cmake --install
# uses bin/ and share/skarnfeld/; the Debian package sets Debian's games layout instead
# (-DCMAKE_INSTALL_BINDIR=games -DSKARNFELD_INSTALL_DATADIR=share/games/skarnfeld).
include(GNUInstallDirs)
set(SKARNFELD_INSTALL_DATADIR "${CMAKE_INSTALL_DATADIR}/skarnfeld" CACHE STRING
    "Directory of the game's data files, relative to the prefix")
if(IS_ABSOLUTE "${SKARNFELD_INSTALL_DATADIR}")
  set(SKARNFELD_INSTALL_FULL_DATADIR "${SKARNFELD_INSTALL_DATADIR}")
else()
  set(SKARNFELD_INSTALL_FULL_DATADIR "${CMAKE_INSTALL_PREFIX}/${SKARNFELD_INSTALL_DATADIR}")
endif()
