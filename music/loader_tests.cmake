# Tests of the module loader, timer service and VU meters.
molvane_test(music_timer_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/timer_test.cpp
  LIBS molvane_music)

# The loader and the meters against a recording stand-in for the sound kit.
molvane_test(music_loader_tests
  SOURCES
    ${MOLVANE_LOADER_SOURCES}
    ${CMAKE_CURRENT_LIST_DIR}/tests/loader_fake_kit.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/loader_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/loader_processor_check_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/loader_module_file_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/vu_meters_test.cpp
  LIBS molvane_screen)

# The loader, the timer and the meters with the sound kit itself.
molvane_test(music_loader_kit_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/loader_kit_test.cpp
  LIBS molvane_music)

if(MOLVANE_FUZZ)
  include(${CMAKE_CURRENT_LIST_DIR}/fuzz/fuzz.cmake)
endif()
