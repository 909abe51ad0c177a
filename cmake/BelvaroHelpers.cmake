# Small helpers so that every folder builds the same way: a folder's sources
# are globbed, so adding a file needs no edit here.

set(BELVARO_SHARED_DATA_DIR "${CMAKE_SOURCE_DIR}/../shared/data" CACHE PATH "Public test recordings")
set(BELVARO_LSAN_SUPPRESSIONS "${CMAKE_SOURCE_DIR}/tests/lsan.supp")

# belvaro_library(NAME DIR [QT] LIBS ...): a static library of DIR's *.cpp files
# (not recursive). Core libraries must not pass QT.
function(belvaro_library name dir)
  cmake_parse_arguments(A "QT" "" "LIBS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${dir}/*.cpp ${dir}/*.h)
  file(GLOB cpps CONFIGURE_DEPENDS ${dir}/*.cpp)
  if(NOT cpps)
    # A layer with no sources yet still takes part in the link graph.
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${CMAKE_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE ${A_LIBS})
    return()
  endif()
  add_library(${name} STATIC ${srcs})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${A_LIBS})
  if(NOT A_QT)
    set_target_properties(${name} PROPERTIES AUTOMOC OFF)
  else()
    belvaro_qt_headers_once(${name} belvaro_qt_library_headers <qcustomplot.h>)
  endif()
endfunction()

# belvaro_qt_headers_once(TARGET KEY HEADER...): Qt's and the chart library's
# headers take most of the compile of a window's file. They are compiled once,
# in the first target given KEY, and every other target of that KEY (whose
# compile options are the same) reads them from there.
function(belvaro_qt_headers_once target key)
  get_property(first GLOBAL PROPERTY ${key})
  if(first)
    target_precompile_headers(${target} REUSE_FROM ${first})
  else()
    set_property(GLOBAL PROPERTY ${key} ${target})
    target_precompile_headers(${target} PRIVATE ${ARGN})
  endif()
endfunction()

# The programs the tests start keep their cache files in the build folder,
# not in the user's. QtTest's watchdog (5 minutes a test function) is lifted:
# a slow or busy machine must not fail a test that would pass. A test program
# that skipped something and failed nothing ends with 77 (tests/support/
# GTestMain.cpp, tests/support/run_qtest.sh): ctest shows the entry as skipped,
# so a passing entry is one in which everything ran.
function(belvaro_test_env test)
  set_tests_properties(${test} PROPERTIES SKIP_RETURN_CODE 77 ENVIRONMENT
    "QTEST_FUNCTION_TIMEOUT=86400000;XDG_CACHE_HOME=${CMAKE_BINARY_DIR}/test-cache;QT_QPA_PLATFORM=offscreen;LSAN_OPTIONS=suppressions=${BELVARO_LSAN_SUPPRESSIONS}:print_suppressions=0;ASAN_OPTIONS=detect_leaks=1;UBSAN_OPTIONS=print_stacktrace=1;BELVARO_SHARED_DATA=${BELVARO_SHARED_DATA_DIR}")
endfunction()

set(BELVARO_QTEST_RUNNER "${CMAKE_SOURCE_DIR}/tests/support/run_qtest.sh")
set(BELVARO_QTEST_LOGS "${CMAKE_BINARY_DIR}/test-logs")
file(MAKE_DIRECTORY ${BELVARO_QTEST_LOGS})

# The ctest entry NAME that runs the test program PROGRAM: the cases given
# (GoogleTest filter patterns or QtTest function names), else every case but
# those belvaro_test_needs() gave to entries of their own.
function(belvaro_test_entry name program)
  get_target_property(kind ${program} BELVARO_TEST_KIND)
  set(elsewhere "$<TARGET_PROPERTY:${program},BELVARO_CASES_ELSEWHERE>")
  if(kind STREQUAL "gtest")
    if(ARGN)
      list(JOIN ARGN ":" filter)
      add_test(NAME ${name} COMMAND ${program} --gtest_filter=${filter})
    else()
      add_test(NAME ${name} COMMAND ${program}
        "$<$<BOOL:${elsewhere}>:--gtest_filter=-$<JOIN:${elsewhere},:>>" COMMAND_EXPAND_LISTS)
    endif()
  else()
    set(run bash ${BELVARO_QTEST_RUNNER} ${BELVARO_QTEST_LOGS}/${name}.txt $<TARGET_FILE:${program}>)
    if(ARGN)
      add_test(NAME ${name} COMMAND ${run} ${ARGN})
    else()
      add_test(NAME ${name} COMMAND ${run}
        "$<$<BOOL:${elsewhere}>:--except=$<JOIN:${elsewhere},$<COMMA>>>" COMMAND_EXPAND_LISTS)
    endif()
  endif()
  belvaro_test_env(${name})
endfunction()

# belvaro_test_needs(PROGRAM NEED CASE...): PROGRAM's CASEs (GoogleTest filter
# patterns, or QtTest function names) need what its other cases do without:
# shared_data, the recordings in BELVARO_SHARED_DATA_DIR, or root. They run
# as the entry PROGRAM.needs_NEED and the entry PROGRAM leaves them out, so
# that where they skip ctest names the entry that did not run and shows the
# rest of the program passing. Each case still runs once.
function(belvaro_test_needs program need)
  set_property(TARGET ${program} APPEND PROPERTY BELVARO_CASES_ELSEWHERE ${ARGN})
  belvaro_test_entry(${program}.needs_${need} ${program} ${ARGN})
endfunction()

# belvaro_test_leave_out(PROGRAM CASE...): cases that are no tests (pictures
# made on demand) and skip when not asked for: ctest does not run them.
function(belvaro_test_leave_out program)
  set_property(TARGET ${program} APPEND PROPERTY BELVARO_CASES_ELSEWHERE ${ARGN})
endfunction()

# Definitions, include paths and the ctest entry every test program shares.
function(belvaro_test_target name dir kind)
  target_compile_definitions(${name} PRIVATE
    FIXTURE_DIR="${CMAKE_CURRENT_SOURCE_DIR}/${dir}"
    SHARED_DATA_DIR="${BELVARO_SHARED_DATA_DIR}"
    BIN_DIR="${CMAKE_BINARY_DIR}/bin")
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/tests)
  set_target_properties(${name} PROPERTIES BELVARO_TEST_KIND ${kind})
  belvaro_test_entry(${name} ${name})
endfunction()

# belvaro_gtest(NAME DIR LIBS ...): one GoogleTest program of DIR's *.cpp files.
function(belvaro_gtest name dir)
  cmake_parse_arguments(A "" "" "LIBS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${dir}/*.cpp)
  if(NOT srcs)
    return()
  endif()
  add_executable(${name} ${srcs} ${CMAKE_SOURCE_DIR}/tests/support/GTestMain.cpp)
  set_target_properties(${name} PROPERTIES AUTOMOC OFF)
  target_link_libraries(${name} PRIVATE ${A_LIBS} GTest::gtest)
  belvaro_test_target(${name} ${dir} gtest)
endfunction()

# belvaro_qttests(DIR LIBS ...): every tst_*.cpp in DIR is its own QtTest program.
function(belvaro_qttests dir)
  cmake_parse_arguments(A "" "" "LIBS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${dir}/tst_*.cpp)
  foreach(src ${srcs})
    get_filename_component(name ${src} NAME_WE)
    add_executable(${name} ${src})
    target_link_libraries(${name} PRIVATE ${A_LIBS} Qt6::Test Qt6::Widgets)
    belvaro_test_target(${name} ${dir} qtest)
    # One for each folder: the compiler takes them only where the fixture
    # folder, given on the command line, is the same.
    string(MAKE_C_IDENTIFIER "belvaro_qt_test_headers_${dir}" key)
    belvaro_qt_headers_once(${name} ${key} <qcustomplot.h> <QtTest>)
  endforeach()
endfunction()

# belvaro_bench(NAME SOURCE LIBS ...)
function(belvaro_bench name src)
  cmake_parse_arguments(A "" "" "LIBS" ${ARGN})
  add_executable(${name} ${src})
  set_target_properties(${name} PROPERTIES AUTOMOC OFF)
  target_link_libraries(${name} PRIVATE ${A_LIBS} benchmark::benchmark benchmark::benchmark_main)
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR})
  target_compile_definitions(${name} PRIVATE SHARED_DATA_DIR="${BELVARO_SHARED_DATA_DIR}")
endfunction()
