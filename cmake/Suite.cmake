# Helpers shared by every subsystem folder.
#
# suite_library(<target> [UNITY] [DEPS <targets>...] [TEST_DEPS <targets>...] [EXCLUDE <files>...])
#   One library per subsystem folder: the folder's own *.cpp files (not those under tests/).
#   UNITY compiles them in batches (with SUITE_UNITY), for folders whose units share heavy headers.
#   A folder without sources yet gives an interface library, so dependants link it unchanged.
#   The folder's tests/*.cpp become one GoogleTest program registered with CTest.
#
# suite_tests(<target> [FOLDER <folder>] [<libraries>...])
#   The *.cpp files of <folder> (tests by default, under the calling folder) as one GoogleTest
#   program registered with CTest and linked with <target> and <libraries>: <target>_tests, or
#   <target>_<name>_tests for a folder tests/<name>. Its tests run in <folder>.
include(GoogleTest)

# Every test unit wraps its code, after its includes, in a namespace named after its file: a
# unit's file-local names are seen by the units after it in its batch (batches follow the file
# names, eight at a time), and a file-local function of the same name as another unit's but other
# parameters would show no error, the call taking the other overload. Units that still cannot
# share a batch (a clash of macros, say, which shows as an error in a Unity/unity_*.cxx unit) are
# listed here and compile on their own.
set(SUITE_UNITY_ALONE)

# Compiles <target>'s <sources> in batches of eight, those in SUITE_UNITY_ALONE on their own.
function(suite_unity_batches target sources)
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 8)
  foreach(unit IN LISTS SUITE_UNITY_ALONE)
    if(${PROJECT_SOURCE_DIR}/${unit} IN_LIST sources)
      set_source_files_properties(${PROJECT_SOURCE_DIR}/${unit} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
    endif()
  endforeach()
endfunction()

function(suite_library target)
  cmake_parse_arguments(ARG "UNITY" "" "DEPS;TEST_DEPS;EXCLUDE" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  foreach(name IN LISTS ARG_EXCLUDE)
    list(REMOVE_ITEM sources ${CMAKE_CURRENT_SOURCE_DIR}/${name})
  endforeach()
  if(sources)
    add_library(${target} STATIC ${sources})
    target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${target} PUBLIC ${ARG_DEPS})
    target_compile_options(${target} PRIVATE ${SUITE_WARNINGS})
    if(ARG_UNITY AND SUITE_UNITY)
      # The units of a window or dialog library each parse the toolkit's headers, which cost far
      # more than the units' own code: batches parse them once for eight units.
      suite_unity_batches(${target} "${sources}")
    endif()
  else()
    add_library(${target} INTERFACE)
    target_include_directories(${target} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${target} INTERFACE ${ARG_DEPS})
  endif()
  suite_tests(${target} ${ARG_TEST_DEPS})
endfunction()

# The tests of a folder linked into one program with <target>, GoogleTest and GoogleMock.
function(suite_tests target)
  cmake_parse_arguments(ARG "" "FOLDER" "" ${ARGN})
  if(NOT ARG_FOLDER)
    set(ARG_FOLDER tests)
  endif()
  get_filename_component(name ${ARG_FOLDER} NAME)
  if(name STREQUAL "tests")
    set(program ${target}_tests)
  else()
    set(program ${target}_${name}_tests)
  endif()
  set(folder ${CMAKE_CURRENT_SOURCE_DIR}/${ARG_FOLDER})
  file(GLOB tests CONFIGURE_DEPENDS ${folder}/*.cpp)
  if(NOT tests OR NOT SUITE_TESTS)
    return()
  endif()
  add_executable(${program} ${tests})
  target_link_libraries(${program} PRIVATE ${target} ${ARG_UNPARSED_ARGUMENTS} suite_testsupport GTest::gmock_main)
  target_compile_options(${program} PRIVATE ${SUITE_WARNINGS} ${SUITE_TEST_OPTIONS})
  if(SUITE_UNITY)
    # A test program's units are small next to the headers they share (toolkit, test framework,
    # engine): compiled in batches of eight, those are parsed, instantiated and described for the
    # debugger once a batch instead of once a unit.
    suite_unity_batches(${program} "${tests}")
  endif()
  gtest_discover_tests(${program}
    DISCOVERY_MODE PRE_TEST
    WORKING_DIRECTORY ${folder}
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
