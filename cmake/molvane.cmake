# molvane_test(NAME SOURCES... LIBS lib...): one GoogleTest program, its cases registered with ctest.
function(molvane_test name)
  if(NOT MOLVANE_TESTS)
    return()
  endif()
  cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} molvane_testing GTest::gtest_main)
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60
                       WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
endfunction()

# molvane_script_tests(SUITE LABEL label [ONCE] [TIMEOUT seconds] COMMAND command... RUNS name seconds...):
# a test SUITE.name for each run of a script that takes the run's name as its last argument.
# The seconds a run takes are its COST, so that ctest starts the longest first. The label
# says what the runs need: `program` (molvane2 and its files alone) or `site` (also the web
# site), so that make test starts them before the rest of the tree is built. ONCE: the runs
# prove nothing more under the sanitizers than the other tests there do (the same code runs
# under them in virtual time), so the sanitizer tree leaves them out.
function(molvane_script_tests suite)
  cmake_parse_arguments(S "ONCE" "LABEL;TIMEOUT" "COMMAND;RUNS" ${ARGN})
  if(S_ONCE AND MOLVANE_SANITIZE)
    return()
  endif()
  if(NOT S_TIMEOUT)
    set(S_TIMEOUT 120)
  endif()
  while(S_RUNS)
    list(POP_FRONT S_RUNS name seconds)
    add_test(NAME ${suite}.${name} COMMAND ${S_COMMAND} ${name})
    set_tests_properties(${suite}.${name} PROPERTIES TIMEOUT ${S_TIMEOUT} COST ${seconds} LABELS ${S_LABEL})
  endwhile()
endfunction()

# molvane_benchmark(NAME SOURCES... LIBS lib...): one Google Benchmark program (not run by ctest).
function(molvane_benchmark name)
  if(NOT MOLVANE_BENCHMARKS)
    return()
  endif()
  cmake_parse_arguments(B "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${B_SOURCES})
  target_link_libraries(${name} PRIVATE ${B_LIBS} molvane_testing benchmark::benchmark_main)
endfunction()

# molvane_fuzzer(NAME SOURCES... LIBS lib... [CORPUS dir]): one libFuzzer target
# (MOLVANE_FUZZ=ON, clang), built by the target molvane_fuzzers; ctest runs it once over its
# seed corpus (by default its folder's fuzz/corpus), without fuzzing. The whole build has the sanitizers then; coverage goes only to
# the code under test (the target's own sources, and -fsanitize=fuzzer-no-link where a
# directory asks for it), since the model's loops would otherwise dominate the runs.
function(molvane_fuzzer name)
  if(NOT MOLVANE_FUZZ)
    return()
  endif()
  cmake_parse_arguments(F "" "CORPUS" "SOURCES;LIBS" ${ARGN})
  if(NOT F_CORPUS)
    set(F_CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/corpus)
  endif()
  add_executable(${name} ${F_SOURCES})
  target_compile_options(${name} PRIVATE -fsanitize=fuzzer)
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  target_link_libraries(${name} PRIVATE ${F_LIBS})
  add_dependencies(molvane_fuzzers ${name})
  add_test(NAME FuzzSeeds.${name} COMMAND ${name} -runs=0 ${F_CORPUS})
endfunction()
