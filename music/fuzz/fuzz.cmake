# libFuzzer targets of the module loader (clang, MOLVANE_FUZZ=ON), with coverage of the
# sound kit.
target_compile_options(molvane_music PRIVATE -fsanitize=fuzzer-no-link)

# The loader alone, against the recording kit stand-in.
molvane_fuzzer(loader_fuzz
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/loader_fuzz.cpp ${CMAKE_CURRENT_LIST_DIR}/fuzz_input.cpp ${MOLVANE_LOADER_SOURCES}
          ${CMAKE_CURRENT_LIST_DIR}/../tests/loader_fake_kit.cpp
  LIBS molvane_screen molvane_testing)

# Load, play a few seconds and free, with the sound kit on the silent device and the Gravis card.
molvane_fuzzer(loader_play_fuzz
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/loader_play_fuzz.cpp ${CMAKE_CURRENT_LIST_DIR}/fuzz_input.cpp
  LIBS molvane_vu_meters molvane_testing)
