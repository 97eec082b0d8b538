# Tests and benchmarks of the sound kit.
molvane_test(kit_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/tests/kit_test_support.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/kit_sound_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/kit_player_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/kit_interface_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/kit_output_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/kit_render_command_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/kit_sdl_test.cpp
  LIBS molvane_music)

molvane_benchmark(kit_mixing_bench
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/tests/kit_test_support.cpp
    ${CMAKE_CURRENT_LIST_DIR}/bench/kit_mixing_bench.cpp
  LIBS molvane_music)
