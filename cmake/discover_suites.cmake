# Run after a test executable is built: lists its GoogleTest suites and writes one CTest
# entry per suite ("Suite.*"), so each process start runs a whole suite. One entry per
# test would start the (sanitizer-instrumented) executable thousands of times.
# Suites whose names hold "Window" share the lock of the display and, when
# WINDOW_ENVIRONMENT is given, run with it; the suites in DISPLAY_SUITES (comma-separated)
# share the lock too. A name there that the executable does not list stops the build, so
# that a renamed suite cannot lose the lock unseen.
# Suites in OWN_SUITES (comma-separated) are left out: they have CTest entries of their own.
# Inputs: TEST_EXECUTABLE, CTEST_FILE, LABEL, WINDOW_ENVIRONMENT, OWN_SUITES and
# DISPLAY_SUITES (optional).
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
string(REPLACE "," ";" display_suites "${DISPLAY_SUITES}")
set(listed "")
set(content "")
foreach(line IN LISTS lines)
  # Suite lines are not indented and end in a dot (a parameterised one may carry a comment).
  if(line MATCHES "^([A-Za-z0-9_/]+)\\.")
    set(suite "${CMAKE_MATCH_1}")
    list(APPEND listed "${suite}")
    list(FIND own_suites "${suite}" own)
    if(NOT own EQUAL -1)
      continue()
    endif()
    string(APPEND content
      "add_test([=[${LABEL}:${suite}]=] [==[${TEST_EXECUTABLE}]==] [==[--gtest_filter=${suite}.*]==] --gtest_brief=1)\n"
      "set_tests_properties([=[${LABEL}:${suite}]=] PROPERTIES LABELS ${LABEL})\n")
    list(FIND display_suites "${suite}" display)
    # The display's holders run one after another: a cost above the others' starts that
    # chain first (until CTest has timings of its own), so that the rest runs beside it.
    if(suite MATCHES "Window" OR NOT display EQUAL -1)
      string(APPEND content
        "set_tests_properties([=[${LABEL}:${suite}]=] PROPERTIES RESOURCE_LOCK display COST 100)\n")
    endif()
    if(suite MATCHES "Window" AND WINDOW_ENVIRONMENT)
      string(APPEND content
        "set_tests_properties([=[${LABEL}:${suite}]=] PROPERTIES ENVIRONMENT [==[${WINDOW_ENVIRONMENT}]==])\n")
    endif()
  endif()
endforeach()
foreach(suite IN LISTS display_suites)
  list(FIND listed "${suite}" found)
  if(found EQUAL -1)
    message(FATAL_ERROR "${TEST_EXECUTABLE} has no suite ${suite}, named to hold the display")
  endif()
endforeach()
file(WRITE "${CTEST_FILE}" "${content}")
