# Run after a test executable is built: lists its GoogleTest suites and writes one CTest
# entry per suite ("Suite.*"), so each process start runs a whole suite. One entry per
# test would start the (sanitizer-instrumented) executable thousands of times.
# Suites whose names hold "Window" share the lock of the display and, when
# WINDOW_ENVIRONMENT is given, run with it.
# Suites in OWN_SUITES (comma-separated) are left out: they have CTest entries of their own.
# Inputs: TEST_EXECUTABLE, CTEST_FILE, LABEL, WINDOW_ENVIRONMENT and OWN_SUITES (optional).
execute_process(
  COMMAND "${TEST_EXECUTABLE}" --gtest_list_tests
  OUTPUT_VARIABLE listing
  RESULT_VARIABLE result
  TIMEOUT 60)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "Listing the tests of ${TEST_EXECUTABLE} failed (${result}):\n${listing}")
endif()
string(REPLACE "\n" ";" lines "${listing}")
string(REPLACE "," ";" own_suites "${OWN_SUITES}")
set(content "")
foreach(line IN LISTS lines)
  # Suite lines are not indented and end in a dot (a parameterised one may carry a comment).
  if(line MATCHES "^([A-Za-z0-9_/]+)\\.")
    set(suite "${CMAKE_MATCH_1}")
    list(FIND own_suites "${suite}" own)
    if(NOT own EQUAL -1)
      continue()
    endif()
    string(APPEND content
      "add_test([=[${LABEL}:${suite}]=] [==[${TEST_EXECUTABLE}]==] [==[--gtest_filter=${suite}.*]==] --gtest_brief=1)\n"
      "set_tests_properties([=[${LABEL}:${suite}]=] PROPERTIES LABELS ${LABEL})\n")
    if(suite MATCHES "Window")
      string(APPEND content "set_tests_properties([=[${LABEL}:${suite}]=] PROPERTIES RESOURCE_LOCK display)\n")
      if(WINDOW_ENVIRONMENT)
        string(APPEND content
          "set_tests_properties([=[${LABEL}:${suite}]=] PROPERTIES ENVIRONMENT [==[${WINDOW_ENVIRONMENT}]==])\n")
      endif()
    endif()
  endif()
endforeach()
file(WRITE "${CTEST_FILE}" "${content}")
