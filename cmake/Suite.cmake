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

# Units whose file-local helpers clash with a name another unit of their batch defines or brings
# in (batches follow the file names, eight at a time): they compile on their own. A new clash
# shows as a redefinition or ambiguity error in a Unity/unity_*.cxx unit; rename the helper or add
# its unit here. A file-local function of the same name as another unit's but other parameters
# shows no error: the call may take the other overload. Name file-local helpers after what they
# do in their unit.
set(SUITE_UNITY_ALONE
    analysis/app/tests/failed_save_process_test.cpp
    analysis/app/tests/progress_dialog_test.cpp
    analysis/app/tests/record_form_dialog_test.cpp
    analysis/engine/calc/tests/material_laws_test.cpp
    analysis/engine/calc/tests/section_response_test.cpp
    analysis/engine/calc/tests/static_analysis_end_to_end_test.cpp
    analysis/engine/masks/tests/thermal_parameter_masks_test.cpp
    analysis/engine/output/tests/drawing_section_test.cpp
    analysis/engine/output/tests/drawing_temperature_test.cpp
    analysis/engine/store/tests/document_file_test.cpp
    cad/app/tests/dxf_export_polylines_test.cpp
    cad/app/tests/dxf_export_test.cpp
    cad/app/tests/dxf_import_files_test.cpp
    cad/app/tests/dxf_import_geometry_test.cpp
    cad/app/tests/exchange_view_test.cpp
    cad/app/tests/file_dialog_test.cpp
    cad/app/tests/metafile_picture_test.cpp
    cad/app/tests/module_frame_test.cpp
    cad/app/tests/procedure/procedure_cad_view_test.cpp
    cad/app/tests/procedure/procedure_frame_test.cpp
    cad/app/tests/procedure/procedure_print_preview_test.cpp
    cad/app/tests/procedure/procedure_tree_edit_test.cpp
    cad/app/tests/procedure/procedure_window_repaint_test.cpp
    cad/app/tests/static_link_test.cpp
    cad/app/tests/views/dim_style_table_test.cpp
    cad/app/tests/views/fill_style_table_test.cpp
    cad/app/tests/views/line_style_table_test.cpp
    cad/app/tests/views/point_style_table_test.cpp
    cad/app/tests/views/style_preview_test.cpp
    cad/app/tests/views/style_select_dialogs_test.cpp
    cad/app/tests/views/style_table_dialog_test.cpp
    cad/app/tests/views/style_table_files_test.cpp
    cad/app/tests/views/text_style_table_test.cpp
    cad/engine/commands/tests/element_rows_test.cpp
    cad/engine/commands/tests/insert_job_test.cpp
    cad/engine/commands/tests/modify_job_test.cpp
    cad/engine/commands/tests/restyle_test.cpp
    cad/engine/commands/tests/sequence_copies_test.cpp
    cad/engine/commands/tests/snap_test.cpp
    cad/engine/database/tests/document_import_test.cpp
    cad/engine/database/tests/document_merge_paste_test.cpp
    cad/engine/database/tests/document_merge_test.cpp
    cad/engine/database/tests/element_list_test.cpp
    cad/engine/database/tests/module_merge_test.cpp
    cad/engine/database/tests/module_store_test.cpp
    cad/engine/database/tests/object_record_test.cpp
    cad/engine/database/tests/style_files_test.cpp
    cad/engine/database/tests/style_record_fill_test.cpp
    cad/engine/database/tests/view_styles_test.cpp
    cad/engine/database/tests/view_text_state_test.cpp
    cad/engine/exchange/tests/reduced_records_test.cpp
    cad/engine/geometry/tests/label_border_test.cpp
    cad/engine/geometry/tests/measures_test.cpp
    cad/engine/geometry/tests/null_objects_test.cpp
    cad/engine/geometry/tests/object_nodes_test.cpp
    cad/engine/geometry/tests/surface_build_test.cpp
    cad/engine/geometry/tests/surface_test.cpp
    cad/engine/geometry/tests/tie_placement_test.cpp
    cad/engine/geometry/tests/transform_test.cpp
    cad/engine/geometry/tests/trimming_test.cpp
    cad/engine/geometry/tests/type_change_test.cpp
    cad/engine/geometry/tests/vector_test.cpp
    cad/engine/raster/tests/jpeg_decode_test.cpp
    cad/engine/raster/tests/tiff_decode_test.cpp
    cad/engine/raster/tests/warp_driver_test.cpp
    cad/engine/raster/tests/warp_map_test.cpp
    cad/engine/raster/tests/warp_span_test.cpp
    cad/engine/render/tests/curve_drawers_test.cpp
    cad/engine/render/tests/dashed_lines_test.cpp
    cad/engine/render/tests/dimension_drawing_test.cpp
    cad/engine/render/tests/dimension_lines_test.cpp
    cad/engine/render/tests/dimension_marks_test.cpp
    cad/engine/render/tests/dimension_texts_test.cpp
    cad/engine/render/tests/extents_compute_test.cpp
    cad/engine/render/tests/extents_dimension_fill_test.cpp
    cad/engine/render/tests/fill_drawing_test.cpp
    cad/engine/render/tests/fill_extents_test.cpp
    cad/engine/render/tests/grid_cursor_test.cpp
    cad/engine/render/tests/hatch_patterns_test.cpp
    cad/engine/render/tests/picture_drawing_test.cpp
    cad/engine/render/tests/polygons_test.cpp
    cad/engine/render/tests/repaint_parametric_test.cpp
    cad/engine/render/tests/repaint_pixels_test.cpp
    cad/engine/render/tests/repaint_test.cpp
    cad/engine/render/tests/selection_drawing_test.cpp
    cad/engine/render/tests/style_previews_test.cpp
    cad/engine/render/tests/surface_drawing_test.cpp
    cad/engine/render/tests/text_drawing_test.cpp
    cad/engine/render/tests/thick_lines_test.cpp
    cad/engine/render/tests/thin_lines_test.cpp
    cad/procedure/tests/procedure_dialog_fixture.h
    cad/shell/tests/unit_text_test.cpp
    cad/views/tests/print_view_test.cpp
    cad/views/tests/property_view_test.cpp
    platform/gdi/tests/dc_drawing_test.cpp
    platform/gdi/tests/emf_backend_test.cpp
    platform/gdi/tests/metafile_player_test.cpp
    platform/gdi/tests/painter_backend_test.cpp
    plugins/dxf/tests/export_hatch_tests.cpp
    plugins/dxf/tests/export_insert_tests.cpp
    plugins/dxf/tests/import_conversion_tests.cpp
)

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
