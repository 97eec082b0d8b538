# The module writer, the text score and the instrument synthesiser (molvane_score), and the
# build step that compiles the issue's score into Molvane2.DSM next to the program.
add_library(molvane_score STATIC
  ${CMAKE_CURRENT_LIST_DIR}/module_writer.cpp
  ${CMAKE_CURRENT_LIST_DIR}/mod_convert.cpp
  ${CMAKE_CURRENT_LIST_DIR}/score/score.cpp
  ${CMAKE_CURRENT_LIST_DIR}/score/synth.cpp
  ${CMAKE_CURRENT_LIST_DIR}/score/song_time.cpp
)
target_include_directories(molvane_score PUBLIC ${PROJECT_SOURCE_DIR})

set(MOLVANE_SCORE ${PROJECT_SOURCE_DIR}/content/molvane2.score)
add_custom_command(
  OUTPUT ${MOLVANE_RUN_DIR}/Molvane2.DSM
  COMMAND molvane2-tool compose ${MOLVANE_SCORE} ${MOLVANE_RUN_DIR}/Molvane2.DSM
  DEPENDS molvane2-tool ${MOLVANE_SCORE}
  COMMENT "Composing Molvane2.DSM from content/molvane2.score"
  VERBATIM)
add_custom_target(molvane_music_module ALL DEPENDS ${MOLVANE_RUN_DIR}/Molvane2.DSM)
