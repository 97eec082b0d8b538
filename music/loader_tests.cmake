# Tests of the module loader, timer service and VU meters.
molvane_test(music_loader_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/tests/timer_test.cpp
  LIBS molvane_music)
