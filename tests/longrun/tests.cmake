# The city list printed by the SDL host into a private CUPS server's PDF queue.
if(TARGET skarnfeld_sdl)
  add_executable(skarnfeld_print_driver ${CMAKE_SOURCE_DIR}/tests/longrun/print_queue/print_driver.cpp)
  target_include_directories(skarnfeld_print_driver PRIVATE ${CMAKE_SOURCE_DIR})
  target_link_libraries(skarnfeld_print_driver PRIVATE skarnfeld_sdl)
  add_test(NAME print_queue
    COMMAND ${CMAKE_SOURCE_DIR}/tests/longrun/print_queue_test.sh
      $<TARGET_FILE:skarnfeld_print_driver> ${CMAKE_SOURCE_DIR}/data)
  set_tests_properties(print_queue PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 180 RUN_SERIAL TRUE)
endif()
