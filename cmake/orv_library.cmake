# One static library per component: every .cpp below src/<name>/ belongs to it, so a new
# module only needs its files. Headers are included as "<library>/<area>/<module>.hpp".
function(orv_library name)
  cmake_parse_arguments(ARG "" "DIR" "DEPENDS;EXCLUDE" ${ARGN})
  if(NOT ARG_DIR)
    set(ARG_DIR ${name})
  endif()
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/src/${ARG_DIR}/*.cpp")
  foreach(pattern IN LISTS ARG_EXCLUDE)
    list(FILTER sources EXCLUDE REGEX "${pattern}")
  endforeach()
  if(sources)
    add_library(${name} STATIC ${sources})
    target_include_directories(${name} PUBLIC "${PROJECT_SOURCE_DIR}/src")
    target_link_libraries(${name} PUBLIC ${ARG_DEPENDS})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE "${PROJECT_SOURCE_DIR}/src")
    target_link_libraries(${name} INTERFACE ${ARG_DEPENDS})
  endif()
endfunction()

# A GoogleTest executable from every .cpp below tests/<name>/, one CTest entry per suite.
# Suites whose names hold "Window" open windows on the shared display: they never run at
# the same time (no window manager keeps windows apart, and XTest moves the one pointer),
# and they run with WINDOW_ENVIRONMENT when given. The suites named in DISPLAY_SUITES open
# windows too, by starting a program that does: they hold the display's lock the same way.
# The suites named in OWN_SUITES get no entry here: the caller gives each an entry of its
# own.
function(orv_test_suite name)
  cmake_parse_arguments(ARG "" "WINDOW_ENVIRONMENT" "DEPENDS;OWN_SUITES;DISPLAY_SUITES" ${ARGN})
  string(JOIN "," own_suites ${ARG_OWN_SUITES})
  string(JOIN "," display_suites ${ARG_DISPLAY_SUITES})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/tests/${name}/*.cpp")
  if(NOT sources)
    return()
  endif()
  add_executable(test_${name} ${sources})
  target_link_libraries(test_${name} PRIVATE ${ARG_DEPENDS} orv_test_support GTest::gtest GTest::gmock GTest::gtest_main)
  set(ctest_file "${CMAKE_CURRENT_BINARY_DIR}/test_${name}_suites.cmake")
  add_custom_command(TARGET test_${name} POST_BUILD
    COMMAND "${CMAKE_COMMAND}" -D "TEST_EXECUTABLE=$<TARGET_FILE:test_${name}>" -D "CTEST_FILE=${ctest_file}"
            -D "LABEL=${name}" -D "WINDOW_ENVIRONMENT=${ARG_WINDOW_ENVIRONMENT}" -D "OWN_SUITES=${own_suites}"
            -D "DISPLAY_SUITES=${display_suites}"
            -P "${PROJECT_SOURCE_DIR}/cmake/discover_suites.cmake"
    VERBATIM)
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${ctest_file}")
endfunction()
