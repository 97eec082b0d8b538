# The sound kit: list(APPEND MOLVANE_MUSIC_SOURCES ...).
list(APPEND MOLVANE_MUSIC_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/kit.cpp
  ${CMAKE_CURRENT_LIST_DIR}/card.cpp
  ${CMAKE_CURRENT_LIST_DIR}/mixer.cpp
  ${CMAKE_CURRENT_LIST_DIR}/mixer_voices.cpp
  ${CMAKE_CURRENT_LIST_DIR}/player.cpp
  ${CMAKE_CURRENT_LIST_DIR}/render_command.cpp
)
