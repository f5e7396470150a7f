# The game in a real window under Xvfb, driven by xdotool; skipped when those are missing.
find_package(Python3 COMPONENTS Interpreter)
if(TARGET skarnfeld AND TARGET skarnfeld-headless AND Python3_Interpreter_FOUND)
  add_test(NAME e2e_window
    COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_LIST_DIR}/window_test.py
      --game $<TARGET_FILE:skarnfeld> --headless $<TARGET_FILE:skarnfeld-headless>
      --data ${CMAKE_SOURCE_DIR}/data --golden ${CMAKE_SOURCE_DIR}/tests/golden)
  set_tests_properties(e2e_window PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 120)
endif()

# --speech against a private speech-dispatcher with its dummy output module.
if(TARGET skarnfeld AND Python3_Interpreter_FOUND)
  add_test(NAME e2e_speech
    COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_LIST_DIR}/speech_test.py
      --game $<TARGET_FILE:skarnfeld> --data ${CMAKE_SOURCE_DIR}/data)
  set_tests_properties(e2e_speech PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 60)
endif()
