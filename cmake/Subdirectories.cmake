# Adds every direct sub-folder that has a CMakeLists.txt, in name order, but those named after EXCLUDE.
function(varnel_add_subdirectories)
  cmake_parse_arguments(ARG "" "" "EXCLUDE" ${ARGN})
  file(GLOB children LIST_DIRECTORIES true RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/*)
  list(SORT children)
  foreach(child IN LISTS children)
    if(child IN_LIST ARG_EXCLUDE)
      continue()
    endif()
    if(IS_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/${child} AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${child}/CMakeLists.txt)
      add_subdirectory(${child})
    endif()
  endforeach()
endfunction()

# How long one test may run before CTest stops it (seconds): a hung test fails instead of holding the run.
set(VARNEL_TEST_TIMEOUT 180)

# A GoogleTest executable registered with CTest: varnel_add_test(NAME SOURCES sources... LIBS libs... [LABELS labels...])
function(varnel_add_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gtest_main GTest::gmock)
  # Test discovery splits a list of labels into further properties, so several labels travel as
  # one, joined by commas; ctest's -L and -LE match it by regular expression all the same.
  list(JOIN ARG_LABELS "," labels)
  # Parameterised tests are named by their name generators, never by the bytes of their parameter.
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 NO_PRETTY_VALUES
                       PROPERTIES LABELS "${labels}" TIMEOUT ${VARNEL_TEST_TIMEOUT})
endfunction()

# A test that runs a command (not a GoogleTest executable), with the same timeout:
# varnel_add_command_test(NAME COMMAND command... [LABELS labels...] [PROPERTIES properties...])
function(varnel_add_command_test name)
  cmake_parse_arguments(ARG "" "" "COMMAND;LABELS;PROPERTIES" ${ARGN})
  add_test(NAME ${name} COMMAND ${ARG_COMMAND})
  list(JOIN ARG_LABELS "," labels)
  set_tests_properties(${name} PROPERTIES LABELS "${labels}" TIMEOUT ${VARNEL_TEST_TIMEOUT} ${ARG_PROPERTIES})
endfunction()
