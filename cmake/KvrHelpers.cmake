# kvr_add_subdirectories(a b c): adds each listed folder that holds a CMakeLists.txt.
function(kvr_add_subdirectories)
  foreach(dir ${ARGN})
    if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/CMakeLists.txt)
      add_subdirectory(${dir})
    endif()
  endforeach()
endfunction()

# kvr_add_test(NAME name SOURCES ... LIBS ... [TSAN]): one GoogleTest program, one ctest entry.
# Every test gets a private program folder and configuration folder so that no test touches
# the user's files or another test's. TSAN marks a test of threads: the ThreadSanitizer build
# builds (target tsan_tests) and runs (label tsan) only those.
function(kvr_add_test)
  cmake_parse_arguments(T "TSAN" "NAME;TIMEOUT" "SOURCES;LIBS" ${ARGN})
  add_executable(${T_NAME} ${T_SOURCES})
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  add_test(NAME ${T_NAME} COMMAND ${T_NAME})
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 300)
  endif()
  set_tests_properties(${T_NAME} PROPERTIES
    TIMEOUT ${T_TIMEOUT}
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;KVR_TEST_SOURCE_DIR=${PROJECT_SOURCE_DIR}")
  # Leak checks skip fontconfig's process-lifetime configuration, which every test drawing text loads.
  set_property(TEST ${T_NAME} APPEND PROPERTY ENVIRONMENT
    "LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/platform/gdi/fontconfig.supp")
  if(T_TSAN)
    set_property(TEST ${T_NAME} APPEND PROPERTY LABELS tsan)
    set_property(GLOBAL APPEND PROPERTY KVR_TSAN_TESTS ${T_NAME})
  endif()
endfunction()

# kvr_add_fuzz(NAME name SOURCES ... LIBS ... [SEEDS file ...]): a fuzz target (a source that
# defines LLVMFuzzerTestOneInput) run by ctest over its seed files and seeded mutations of them.
function(kvr_add_fuzz)
  cmake_parse_arguments(F "" "NAME" "SOURCES;LIBS;SEEDS" ${ARGN})
  add_executable(${F_NAME} ${F_SOURCES} ${PROJECT_SOURCE_DIR}/tests/support/fuzz_main.cpp)
  target_link_libraries(${F_NAME} PRIVATE ${F_LIBS})
  add_test(NAME ${F_NAME} COMMAND ${F_NAME} ${F_SEEDS})
  set_tests_properties(${F_NAME} PROPERTIES TIMEOUT 600 ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
endfunction()
