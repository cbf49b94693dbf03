# The leak checker's settings for every test and fuzz target, and for the program a test starts.
# fontconfig.supp: fontconfig keeps its configuration for the life of the process.
# intercept_tls_get_addr=0: clang 14's runtime takes a thread-local block of a loaded library that
# happens to start 16 bytes into a page for the header of a glibc older than 2.25, reads a bogus
# range from before it, and the leak check at exit dies on it ("Tracer caught signal 11") now and
# then. The loader allocates those blocks, and the leak check takes every allocation of the loader
# as reachable anyway.
set(KVR_LSAN_OPTIONS
  "suppressions=${PROJECT_SOURCE_DIR}/tests/platform/gdi/fontconfig.supp:intercept_tls_get_addr=0")

# kvr_add_subdirectories(a b c): adds each listed folder that holds a CMakeLists.txt.
function(kvr_add_subdirectories)
  foreach(dir ${ARGN})
    if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/CMakeLists.txt)
      add_subdirectory(${dir})
    endif()
  endforeach()
endfunction()

# kvr_add_test(NAME name SOURCES ... LIBS ... [TSAN] [TIMEOUT s] [PARTS part=filter ...]): one
# GoogleTest program, one ctest entry; with PARTS, one entry name_part a GoogleTest filter, so that
# the parts of a long program run side by side, each within its own time-out.
# Every test gets a private program folder and configuration folder so that no test touches
# the user's files or another test's. TSAN marks a test of threads: the ThreadSanitizer build
# builds (target tsan_tests) and runs (label tsan) only those.
function(kvr_add_test)
  cmake_parse_arguments(T "TSAN" "NAME;TIMEOUT" "SOURCES;LIBS;PARTS" ${ARGN})
  add_executable(${T_NAME} ${T_SOURCES})
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  set(entries)
  if(T_PARTS)
    foreach(part ${T_PARTS})
      string(REGEX MATCH "^([^=]+)=(.+)$" matched "${part}")
      if(NOT matched)
        message(FATAL_ERROR "kvr_add_test ${T_NAME}: a part is name=filter, not ${part}")
      endif()
      add_test(NAME ${T_NAME}_${CMAKE_MATCH_1} COMMAND ${T_NAME} --gtest_filter=${CMAKE_MATCH_2})
      list(APPEND entries ${T_NAME}_${CMAKE_MATCH_1})
    endforeach()
  else()
    add_test(NAME ${T_NAME} COMMAND ${T_NAME})
    set(entries ${T_NAME})
  endif()
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 300)
  endif()
  foreach(entry ${entries})
    set_tests_properties(${entry} PROPERTIES
      TIMEOUT ${T_TIMEOUT}
      ENVIRONMENT "QT_QPA_PLATFORM=offscreen;KVR_TEST_SOURCE_DIR=${PROJECT_SOURCE_DIR}")
    set_property(TEST ${entry} APPEND PROPERTY ENVIRONMENT "LSAN_OPTIONS=${KVR_LSAN_OPTIONS}")
    # Qt's own locking is invisible to ThreadSanitizer; its reports inside Qt's containers are skipped.
    # GLib's slice allocator hands its pages between threads under locks ThreadSanitizer cannot see
    # either; with plain malloc it has none to hand. GLib reads the variable once, at its first use.
    set_property(TEST ${entry} APPEND PROPERTY ENVIRONMENT
      "TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1:suppressions=${PROJECT_SOURCE_DIR}/tests/support/tsan.supp"
      "G_SLICE=always-malloc")
    if(T_TSAN)
      set_property(TEST ${entry} APPEND PROPERTY LABELS tsan)
    endif()
  endforeach()
  if(T_TSAN)
    set_property(GLOBAL APPEND PROPERTY KVR_TSAN_TESTS ${T_NAME})
  endif()
endfunction()

# kvr_add_fuzz(NAME name SOURCES ... LIBS ... [SEEDS file ...]): a fuzz target (a source that
# defines LLVMFuzzerTestOneInput). Normally run by ctest over its seed files and seeded mutations of
# them (tests/support/fuzz_main.cpp). With KVR_LIBFUZZER it links libFuzzer instead, and ctest runs
# it for KVR_FUZZ_SECONDS from the seeds (label libfuzzer); the corpus it grows stays in the build
# folder, and what it finds is written there as crash-, leak- or timeout- files and fails the test.
function(kvr_add_fuzz)
  cmake_parse_arguments(F "" "NAME;MAX_LEN" "SOURCES;LIBS;SEEDS" ${ARGN})
  set_property(GLOBAL APPEND PROPERTY KVR_FUZZ_TARGETS ${F_NAME})
  if(NOT KVR_LIBFUZZER)
    add_executable(${F_NAME} ${F_SOURCES} ${PROJECT_SOURCE_DIR}/tests/support/fuzz_main.cpp)
    target_link_libraries(${F_NAME} PRIVATE ${F_LIBS})
    add_test(NAME ${F_NAME} COMMAND ${F_NAME} ${F_SEEDS})
    set_tests_properties(${F_NAME} PROPERTIES TIMEOUT 600 ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
    return()
  endif()
  add_executable(${F_NAME} ${F_SOURCES})
  target_link_libraries(${F_NAME} PRIVATE ${F_LIBS})
  target_link_options(${F_NAME} PRIVATE -fsanitize=fuzzer)
  set(corpus ${CMAKE_CURRENT_BINARY_DIR}/${F_NAME}-corpus)
  set(seeds)
  if(F_SEEDS)
    string(REPLACE ";" "," seeds "-seed_inputs=${F_SEEDS}")
  endif()
  # libFuzzer's default length is that of the largest seed; a target whose real inputs run longer
  # names its own.
  set(max_len)
  if(F_MAX_LEN)
    set(max_len -max_len=${F_MAX_LEN})
  endif()
  add_test(NAME ${F_NAME}
    COMMAND sh -c "mkdir -p \"$1\" && exec \"$0\" \"$@\"" $<TARGET_FILE:${F_NAME}> ${corpus} ${seeds} ${max_len}
      -max_total_time=${KVR_FUZZ_SECONDS} -timeout=30 -print_final_stats=1
      -artifact_prefix=${CMAKE_CURRENT_BINARY_DIR}/${F_NAME}-)
  math(EXPR limit "${KVR_FUZZ_SECONDS} + 300")
  set_tests_properties(${F_NAME} PROPERTIES TIMEOUT ${limit} LABELS libfuzzer ENVIRONMENT
    "QT_QPA_PLATFORM=offscreen;UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1;\
LSAN_OPTIONS=${KVR_LSAN_OPTIONS}")
endfunction()
