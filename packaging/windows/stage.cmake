# Stages the Windows edition anew, the same bytes from the same tree: the programs
# stripped with the PE header's time set to SOURCE_DATE_EPOCH, every file and folder
# dated then, so that the zip and the installer pack nothing of the moment they were made.
# SOURCE_DATE_EPOCH comes from the environment, else the time of the tree's last commit.
# cmake -DBUILD=build-folder -DSOURCE=source-folder -DSTAGE=folder -DSTRIP=strip -P stage.cmake
if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})
  execute_process(COMMAND git -C ${SOURCE} log -1 --format=%ct
    OUTPUT_VARIABLE epoch OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE failed ERROR_QUIET)
  if(failed OR NOT epoch)
    # A tree without its history: the time of its top file.
    file(TIMESTAMP ${SOURCE}/CMakeLists.txt epoch "%s" UTC)
  endif()
  set(ENV{SOURCE_DATE_EPOCH} ${epoch})
endif()
get_filename_component(stageRoot ${STAGE} DIRECTORY)
file(REMOVE_RECURSE ${stageRoot})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD} --prefix ${STAGE} --strip
  OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
execute_process(COMMAND ${STRIP} ${STAGE}/SDL2.dll COMMAND_ERROR_IS_FATAL ANY)
execute_process(COMMAND find ${STAGE} -exec touch -h -d @$ENV{SOURCE_DATE_EPOCH} {} +
  COMMAND_ERROR_IS_FATAL ANY)
