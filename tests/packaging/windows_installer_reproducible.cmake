# The installer made again from the same tree has the same bytes: it packs nothing of the
# moment it was made (the files' times, the programs' PE time stamps) and its files in
# the order of their names, whatever order the file system lists them in.
# cmake -DBUILD=cross-build-folder -DSETUP=setup.exe -P windows_installer_reproducible.cmake
file(SHA256 ${SETUP} first)
execute_process(COMMAND ${CMAKE_COMMAND} --build ${BUILD} --target windows_installer
  OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
file(SHA256 ${SETUP} second)
if(NOT first STREQUAL second)
  message(FATAL_ERROR "the installer made again differs: ${first}, then ${second}")
endif()
message(STATUS "the installer made again is the same: ${first}")
