# qelv_add_library(<name> DIR <folder> [DEPENDS <libraries>] [SYSLIBS <platform libraries>])
#
# Makes one library of the system the same way every time:
#   - the DLL <name>.dll from every .cpp below <folder>, except <folder>/tests and <folder>/bench;
#   - the export header "<folder>/<name>_export.h", generated, with <NAME>_API for classes and
#     functions and <NAME>_INLINE_API for inline functions that the library also exports;
#   - the include root (the repository root), so includes read "<folder>/...";
#   - the test program <name>_tests from <folder>/tests/**/*.cpp with the shared test support,
#     registered as one CTest test with a time limit;
#   - one benchmark program per <folder>/bench/*.cpp, built but never run by the tests.
# The 32-bit build configures the same tree; the build script turns its benchmarks off.
#
# qelv_add_test_module(<name> FOR <tests program> SOURCES <files> [LINKS <libraries>]
#                      [SUFFIX <extension>] [FOLDER <folder>] [DEFINES <definitions>])
#
# Makes a small library that a test program loads at run time (code fragments, component
# modules): <name><extension> (".dll" unless given) from the sources, with the include root and
# the strict warnings, linked to the libraries, built before the test program. It lands beside
# the programs unless FOLDER names another folder of the build (a module whose libraries must not
# be found beside the test program). A module of resource scripts alone holds no code.
set(QELV_TEST_TIMEOUT 600 CACHE STRING "Seconds one test program may run before CTest fails it")

# Warnings fail the build in our own code (not in GoogleTest).
function(qelv_strict_warnings target)
  target_compile_options(${target} PRIVATE $<$<COMPILE_LANGUAGE:C,CXX>:-Werror>)
endfunction()

# qelv_register_test(<test> <program> [<VAR=value>...]): one CTest test that runs a test program
# under Wine from the program folder, with a time limit and any extra environment given.
# Test programs share one virtual display, its pointer, focus and clipboard: they run one at a
# time (the build stays parallel).
function(qelv_register_test test program)
  add_test(NAME ${test} COMMAND ${program})
  set(environment "WINEPREFIX=${CMAKE_BINARY_DIR}/wineprefix;WINEDEBUG=-all;WINEDLLOVERRIDES=mscoree,mshtml=")
  foreach(extra ${ARGN})
    string(APPEND environment ";${extra}")
  endforeach()
  set_tests_properties(${test} PROPERTIES
    RESOURCE_LOCK display
    TIMEOUT ${QELV_TEST_TIMEOUT}
    WORKING_DIRECTORY ${CMAKE_BINARY_DIR}/bin
    ENVIRONMENT "${environment}")
endfunction()

function(qelv_add_library name)
  cmake_parse_arguments(L "" "DIR" "DEPENDS;SYSLIBS" ${ARGN})
  set(folder ${PROJECT_SOURCE_DIR}/${L_DIR})
  string(TOUPPER ${name} macro)

  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${folder}/*.cpp)
  list(FILTER sources EXCLUDE REGEX "^${folder}/(tests|bench)/")
  add_library(${name} SHARED ${sources})
  set_target_properties(${name} PROPERTIES PREFIX "")
  target_compile_definitions(${name} PRIVATE ${macro}_BUILD)
  qelv_strict_warnings(${name})

  set(export_root ${CMAKE_BINARY_DIR}/exports)
  configure_file(${PROJECT_SOURCE_DIR}/cmake/export.h.in ${export_root}/${L_DIR}/${name}_export.h @ONLY)
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR} ${export_root})
  target_link_libraries(${name} PUBLIC ${L_DEPENDS} ${L_SYSLIBS})

  if(QELV_BUILD_TESTS AND EXISTS ${folder}/tests)
    file(GLOB_RECURSE test_sources CONFIGURE_DEPENDS ${folder}/tests/*.cpp)
    list(FILTER test_sources EXCLUDE REGEX "^${folder}/tests/fixtures/")
    if(test_sources)
      add_executable(${name}_tests ${test_sources})
      target_link_libraries(${name}_tests PRIVATE ${name} qelv_testsupport gtest gtest_main)
      qelv_strict_warnings(${name}_tests)
      qelv_register_test(${name}_tests ${name}_tests)
    endif()
  endif()

  if(QELV_BUILD_BENCHMARKS)
    file(GLOB bench_sources CONFIGURE_DEPENDS ${folder}/bench/*.cpp)
    foreach(src ${bench_sources})
      get_filename_component(stem ${src} NAME_WE)
      add_executable(${stem} ${src})
      target_link_libraries(${stem} PRIVATE ${name})
      qelv_strict_warnings(${stem})
    endforeach()
  endif()
endfunction()

function(qelv_add_test_module name)
  cmake_parse_arguments(M "" "FOR;SUFFIX;FOLDER" "SOURCES;LINKS;DEFINES" ${ARGN})
  add_library(${name} SHARED ${M_SOURCES})
  set_target_properties(${name} PROPERTIES PREFIX "")
  target_compile_definitions(${name} PRIVATE ${M_DEFINES})
  list(FILTER M_SOURCES EXCLUDE REGEX "\\.rc$")
  if(NOT M_SOURCES)
    set_target_properties(${name} PROPERTIES LINKER_LANGUAGE C)
  endif()
  if(M_SUFFIX)
    set_target_properties(${name} PROPERTIES SUFFIX ${M_SUFFIX})
  endif()
  if(M_FOLDER)
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/${M_FOLDER})
  endif()
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  target_link_libraries(${name} PRIVATE ${M_LINKS})
  qelv_strict_warnings(${name})
  add_dependencies(${M_FOR} ${name})
endfunction()
