# Tests of the module writer, the text score, the synthesiser and the shipped song.
molvane_test(score_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/tests/score_writer_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/score_parser_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/score_synth_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/score_song_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/kit_test_support.cpp
  LIBS molvane_score molvane_music)
if(TARGET score_tests)
  target_compile_definitions(score_tests PRIVATE
    MOLVANE_SCORE_FILE="${MOLVANE_SCORE}"
    MOLVANE_SHIPPED_MODULE="${MOLVANE_RUN_DIR}/Molvane2.DSM")
  add_dependencies(score_tests molvane_music_module)
endif()

# The compose command of molvane2-tool.
molvane_test(score_compose_command_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/score_compose_command_test.cpp
  LIBS molvane_tool_commands)

# The MOD converter and the mod2dsm command of molvane2-tool.
molvane_test(mod_convert_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/tests/mod_convert_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/kit_test_support.cpp
  LIBS molvane_tool_commands molvane_score molvane_music)
