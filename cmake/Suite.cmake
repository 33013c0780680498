# Helpers shared by every subsystem folder.
#
# suite_library(<target> [DEPS <targets>...] [TEST_DEPS <targets>...] [EXCLUDE <files>...])
#   One library per subsystem folder: the folder's own *.cpp files (not those under tests/).
#   A folder without sources yet gives an interface library, so dependants link it unchanged.
#   The folder's tests/*.cpp become one GoogleTest program registered with CTest.
include(GoogleTest)

function(suite_library target)
  cmake_parse_arguments(ARG "" "" "DEPS;TEST_DEPS;EXCLUDE" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  foreach(name IN LISTS ARG_EXCLUDE)
    list(REMOVE_ITEM sources ${CMAKE_CURRENT_SOURCE_DIR}/${name})
  endforeach()
  if(sources)
    add_library(${target} STATIC ${sources})
    target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${target} PUBLIC ${ARG_DEPS})
    target_compile_options(${target} PRIVATE ${SUITE_WARNINGS})
  else()
    add_library(${target} INTERFACE)
    target_include_directories(${target} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${target} INTERFACE ${ARG_DEPS})
  endif()
  suite_tests(${target} ${ARG_TEST_DEPS})
endfunction()

# The tests of a folder: tests/*.cpp linked into <target>_tests with GoogleTest and GoogleMock.
function(suite_tests target)
  file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/*.cpp)
  if(NOT tests OR NOT SUITE_TESTS)
    return()
  endif()
  add_executable(${target}_tests ${tests})
  target_link_libraries(${target}_tests PRIVATE ${target} ${ARGN} suite_testsupport GTest::gmock_main)
  target_compile_options(${target}_tests PRIVATE ${SUITE_WARNINGS})
  gtest_discover_tests(${target}_tests
    DISCOVERY_MODE PRE_TEST
    WORKING_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/tests
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen;SUITE_TESTDATA=${PROJECT_SOURCE_DIR}/testdata")
endfunction()

# A libFuzzer target (only with -DSUITE_FUZZ=ON and clang).
function(suite_fuzzer name source)
  if(NOT SUITE_FUZZ)
    return()
  endif()
  add_executable(${name} ${source})
  target_compile_options(${name} PRIVATE -fsanitize=fuzzer)
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  target_link_libraries(${name} PRIVATE ${ARGN})
endfunction()
