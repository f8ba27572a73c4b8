# One test executable per layer, registered with ctest and run headless.
# Usage: selvane_add_test(NAME name SOURCES ... LIBS ... [LABELS ...] [TIMEOUT s])
# A run that takes minutes carries the label "long": `ctest -LE long` leaves
# those out for a quick check, plain `ctest` (the CI) runs everything, the
# long ones first.

# The environment of every test: headless Qt, the stand-in client library,
# leak detection with the suppressions for third-party frames, and the
# stand-in's test-only cheap password hashes (test logins are many; the
# product keeps the full hash, see standin's cheapHashVariable). QTest's
# crash handler is off: it attaches gdb for a stack trace, which can hang
# until ctest's timeout; a crash must fail the test at once, and the
# sanitizers print the trace.
set(SELVANE_TEST_ENVIRONMENT
  "QT_QPA_PLATFORM=offscreen"
  "QTEST_DISABLE_STACK_DUMP=1"
  "ASAN_OPTIONS=detect_leaks=1"
  "LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/lsan.supp:print_suppressions=0"
  "SELVANE_STANDIN_LIB=$<TARGET_FILE:selvane_standin_oci>"
  "SELVANE_STANDIN_TEST_CHEAP_HASH=1")

function(selvane_add_test)
  cmake_parse_arguments(T "" "NAME;TIMEOUT" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${T_NAME} ${T_SOURCES})
  # Tests load the stand-in client library at run time.
  add_dependencies(${T_NAME} selvane_standin_oci)
  selvane_warnings(${T_NAME})
  target_link_libraries(${T_NAME} PRIVATE Qt6::Test ${T_LIBS})
  selvane_precompile_qt(${T_NAME} CORE TEST)
  add_test(NAME ${T_NAME} COMMAND ${T_NAME})
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 600)
  endif()
  set_tests_properties(${T_NAME} PROPERTIES TIMEOUT ${T_TIMEOUT}
    ENVIRONMENT "${SELVANE_TEST_ENVIRONMENT}")
  if(T_LABELS)
    selvane_label_test(${T_NAME} ${T_LABELS})
  endif()
endfunction()

# Labels a registered test; a "long" one is started before the others, so that
# a parallel run does not end waiting for it alone.
function(selvane_label_test test)
  set_tests_properties(${test} PROPERTIES LABELS "${ARGN}")
  if("long" IN_LIST ARGN)
    set_tests_properties(${test} PROPERTIES COST 1000)
  endif()
endfunction()
