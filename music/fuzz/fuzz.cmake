# libFuzzer targets of the module loader (clang, MOLVANE_FUZZ=ON). The libraries they link
# are built with AddressSanitizer and UndefinedBehaviorSanitizer as well, and the sound kit
# with coverage; the model under it has none, which would only slow the runs down.
set(MOLVANE_FUZZ_FLAGS -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
foreach(lib molvane_pc molvane_services molvane_screen molvane_music)
  target_compile_options(${lib} PRIVATE ${MOLVANE_FUZZ_FLAGS})
endforeach()
target_compile_options(molvane_music PRIVATE -fsanitize=fuzzer-no-link)

function(molvane_fuzzer name)
  add_executable(${name} ${ARGN})
  target_compile_options(${name} PRIVATE -fsanitize=fuzzer ${MOLVANE_FUZZ_FLAGS})
  target_link_options(${name} PRIVATE -fsanitize=fuzzer ${MOLVANE_FUZZ_FLAGS})
endfunction()

# The loader alone, against the recording kit stand-in.
molvane_fuzzer(loader_fuzz
  ${CMAKE_CURRENT_LIST_DIR}/loader_fuzz.cpp
  ${MOLVANE_LOADER_SOURCES}
  ${CMAKE_CURRENT_LIST_DIR}/../tests/loader_fake_kit.cpp)
target_link_libraries(loader_fuzz PRIVATE molvane_screen molvane_testing)

# Load, play a few seconds and free, with the sound kit on the silent device and the Gravis card.
molvane_fuzzer(loader_play_fuzz ${CMAKE_CURRENT_LIST_DIR}/loader_play_fuzz.cpp)
target_link_libraries(loader_play_fuzz PRIVATE molvane_music molvane_testing)
