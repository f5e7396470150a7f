# Installs the build into a scratch DESTDIR and checks that the game's files land where a
# desktop game's files belong. Run as:
#   cmake -DBUILD_DIR=... -DSCRATCH=... -DBINDIR=bin -DDATADIR=share/skarnfeld -P check_install.cmake
file(REMOVE_RECURSE ${SCRATCH})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix /usr
                RESULT_VARIABLE result OUTPUT_QUIET)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${result}")
endif()
set(expected
    usr/share/applications/skarnfeld.desktop
    usr/share/icons/hicolor/64x64/apps/skarnfeld.png
    usr/share/man/man6/skarnfeld.6
    usr/share/metainfo/example.skarnfeld.Skarnfeld.metainfo.xml)
foreach(name NATO.CTY WTO.CTY CITY.CTY WELCOME.SGF WORLD.SGF CITYPIC.SGF)
  list(APPEND expected usr/${DATADIR}/${name})
endforeach()
if(WITH_GAME)
  list(APPEND expected usr/${BINDIR}/skarnfeld)
endif()
if(WITH_SERVER)
  list(APPEND expected usr/${BINDIR}/skarnfeld-server usr/share/man/man6/skarnfeld-server.6)
endif()
foreach(name ${expected})
  if(NOT EXISTS ${SCRATCH}/${name})
    message(FATAL_ERROR "not installed: /${name}")
  endif()
endforeach()
# The player's Top 10 lives in the game folder; an installed one would be shared by all.
file(GLOB_RECURSE stray ${SCRATCH}/*TOP10.DAT)
if(stray)
  message(FATAL_ERROR "a Top 10 file is installed: ${stray}")
endif()
# Nothing else: a stray file would end up in the package unnoticed.
file(GLOB_RECURSE installed RELATIVE ${SCRATCH} ${SCRATCH}/*)
list(REMOVE_ITEM installed ${expected})
if(installed)
  message(FATAL_ERROR "installed but not expected: ${installed}")
endif()
file(REMOVE_RECURSE ${SCRATCH})
