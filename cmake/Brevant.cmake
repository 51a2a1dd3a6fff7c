# Helpers shared by every folder's CMakeLists.txt.

# brevant_library(NAME name SOURCES ... [DEPENDS targets...])
# A static library whose headers are included from the project root
# ("runtime/data/qvdatapr.h").
function(brevant_library)
  cmake_parse_arguments(ARG "" "NAME" "SOURCES;DEPENDS" ${ARGN})
  add_library(${ARG_NAME} STATIC ${ARG_SOURCES})
  target_include_directories(${ARG_NAME} PUBLIC ${CMAKE_SOURCE_DIR})
  target_link_libraries(${ARG_NAME} PUBLIC ${ARG_DEPENDS})
endfunction()

# brevant_tests(NAME name SOURCES ... [DEPENDS targets...] [LABELS labels...])
# One GoogleTest executable per folder, registered test by test with CTest.
# Label "postgres" marks tests that need the throwaway PostgreSQL server.
# WHOLE registers the executable as one test run in one process (for cases
# that share a costly program started once, such as LibreOffice).
function(brevant_tests)
  cmake_parse_arguments(ARG "WHOLE" "NAME" "SOURCES;DEPENDS;LABELS" ${ARGN})
  add_executable(${ARG_NAME} ${ARG_SOURCES})
  target_link_libraries(${ARG_NAME} PRIVATE ${ARG_DEPENDS} GTest::gtest GTest::gmock GTest::gtest_main)
  set_target_properties(${ARG_NAME} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  set(props TIMEOUT 300)
  if(ARG_LABELS)
    list(APPEND props LABELS "${ARG_LABELS}")
  endif()
  if(ARG_WHOLE)
    add_test(NAME ${ARG_NAME} COMMAND ${ARG_NAME})
    set_tests_properties(${ARG_NAME} PROPERTIES ${props})
  else()
    gtest_discover_tests(${ARG_NAME} DISCOVERY_MODE PRE_TEST PROPERTIES ${props})
  endif()
endfunction()

# brevant_screenshots(target): the Qt test saves its screenshots under the
# build folder.
function(brevant_screenshots target)
  target_compile_definitions(${target} PRIVATE BREVANT_SCREENS_DIR="${CMAKE_BINARY_DIR}/screens")
endfunction()
