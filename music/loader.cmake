# The module loader, timer service and VU meters: list(APPEND MOLVANE_MUSIC_SOURCES ...).
set(MOLVANE_LOADER_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/processor_check.cpp
  ${CMAKE_CURRENT_LIST_DIR}/module_file.cpp
  ${CMAKE_CURRENT_LIST_DIR}/loader.cpp
  ${CMAKE_CURRENT_LIST_DIR}/vu_meters.cpp
)
list(APPEND MOLVANE_MUSIC_SOURCES ${CMAKE_CURRENT_LIST_DIR}/timer.cpp ${MOLVANE_LOADER_SOURCES})
