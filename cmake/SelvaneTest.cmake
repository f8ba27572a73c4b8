# One test executable per layer, registered with ctest and run headless.
# Usage: selvane_add_test(NAME name SOURCES ... LIBS ...)

# The environment of every test: headless Qt, the stand-in client library,
# and leak detection with the suppressions for third-party frames.
set(SELVANE_TEST_ENVIRONMENT
  "QT_QPA_PLATFORM=offscreen"
  "ASAN_OPTIONS=detect_leaks=1"
  "LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/lsan.supp:print_suppressions=0"
  "SELVANE_STANDIN_LIB=$<TARGET_FILE:selvane_standin_oci>")

function(selvane_add_test)
  cmake_parse_arguments(T "" "NAME;TIMEOUT" "SOURCES;LIBS" ${ARGN})
  add_executable(${T_NAME} ${T_SOURCES})
  # Tests load the stand-in client library at run time.
  add_dependencies(${T_NAME} selvane_standin_oci)
  selvane_warnings(${T_NAME})
  target_link_libraries(${T_NAME} PRIVATE Qt6::Test ${T_LIBS})
  add_test(NAME ${T_NAME} COMMAND ${T_NAME})
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 600)
  endif()
  set_tests_properties(${T_NAME} PROPERTIES TIMEOUT ${T_TIMEOUT}
    ENVIRONMENT "${SELVANE_TEST_ENVIRONMENT}")
endfunction()
