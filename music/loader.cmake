# The module loader, timer service and VU meters: list(APPEND MOLVANE_MUSIC_SOURCES ...).
list(APPEND MOLVANE_MUSIC_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/timer.cpp
)
