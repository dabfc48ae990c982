# Wine test bed: prefixes, launcher, message-box probe and the Windows tests.
# Everything is declared from the Windows build's top-level directory, with absolute paths:
# the native tree includes this build's CTestTestfile.cmake, so one ctest run covers both.
# How it works and how to write a Wine test: docs/testbed.md.
find_program(QARN_WINE NAMES wine REQUIRED)
find_program(QARN_XVFB NAMES Xvfb REQUIRED)
find_program(QARN_WIXL NAMES wixl REQUIRED)

set(QARN_WINEBED_DIR ${CMAKE_BINARY_DIR}/winebed)
set(QARN_WINEBED_BIN ${QARN_WINEBED_DIR}/bin)
set(QARN_WINEBED_PY ${PROJECT_SOURCE_DIR}/tools/winebed/winebed.py)
set(QARN_WINEBED_CONFIG ${QARN_WINEBED_DIR}/config.json)
set(QARN_SAMPLES_BIN ${CMAKE_BINARY_DIR}/samples)
# Prefix pairs that tests lease one at a time (besides the shared pair 0): the tests that use
# the Windows Installer or the installer's mutex run side by side, one in each pair.
cmake_host_system_information(RESULT QARN_HOST_CORES QUERY NUMBER_OF_LOGICAL_CORES)
math(EXPR QARN_DEFAULT_PAIRS "(${QARN_HOST_CORES} + 1) / 2")
if(QARN_DEFAULT_PAIRS GREATER 6)
  set(QARN_DEFAULT_PAIRS 6)
endif()
set(QARN_WINEBED_PAIRS ${QARN_DEFAULT_PAIRS} CACHE STRING "Prefix pairs the Wine tests lease (at least 1)")
if(QARN_WINEBED_PAIRS LESS 1)
  message(FATAL_ERROR "QARN_WINEBED_PAIRS must be at least 1")
endif()
# ctest hands the pairs out with its resource allocation (make test passes this file with
# --resource-spec-file); without it, a test waits for a free pair itself.
set(QARN_WINEBED_RESOURCES ${QARN_WINEBED_DIR}/resources.json)
set(pair_entries)
foreach(pair RANGE 1 ${QARN_WINEBED_PAIRS})
  list(APPEND pair_entries "{\"id\": \"${pair}\", \"slots\": 1}")
endforeach()
list(JOIN pair_entries ", " pair_entries)
file(CONFIGURE OUTPUT ${QARN_WINEBED_RESOURCES} @ONLY CONTENT [[
{"version": {"major": 1, "minor": 0}, "local": [{"winebed_pairs": [@pair_entries@]}]}
]])

file(CONFIGURE OUTPUT ${QARN_WINEBED_CONFIG} @ONLY CONTENT [[
{
  "source_dir": "@PROJECT_SOURCE_DIR@",
  "build_dir": "@CMAKE_BINARY_DIR@",
  "bin_dir": "@QARN_WINEBED_BIN@",
  "run_dir": "@QARN_WINEBED_DIR@/run",
  "samples_dir": "@QARN_SAMPLES_BIN@",
  "objdump": "@QARN_OBJDUMP@",
  "wine": "@QARN_WINE@",
  "xvfb": "@QARN_XVFB@",
  "leased_pairs": @QARN_WINEBED_PAIRS@
}
]])

# --- Programs of the test bed (toolchain run-time, static, like the test programs) ---------------
function(qarn_winebed_program name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "WINDOWED" "" "SOURCES;LIBS")
  add_executable(${name} ${arg_SOURCES})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${QARN_WINEBED_BIN})
  target_compile_definitions(${name} PRIVATE UNICODE _UNICODE)
  target_link_options(${name} PRIVATE -static)
  if(arg_WINDOWED)
    target_link_options(${name} PRIVATE -mwindows)
  else()
    target_link_options(${name} PRIVATE -municode)
  endif()
  target_link_libraries(${name} PRIVATE ${arg_LIBS})
endfunction()

qarn_winebed_program(winrun SOURCES ${PROJECT_SOURCE_DIR}/tools/winebed/winrun.c)
qarn_winebed_program(msgprobe SOURCES ${PROJECT_SOURCE_DIR}/tools/winebed/msgprobe.c LIBS user32)
qarn_winebed_program(bedecho WINDOWED SOURCES ${PROJECT_SOURCE_DIR}/tests/win/winebed/bedecho.c LIBS shell32)
qarn_winebed_program(boxdemo WINDOWED SOURCES ${PROJECT_SOURCE_DIR}/tests/win/winebed/boxdemo.c LIBS user32)
qarn_winebed_program(aclprobe SOURCES ${PROJECT_SOURCE_DIR}/tests/win/winebed/aclprobe.c LIBS advapi32)
qarn_winebed_program(nostdio SOURCES ${PROJECT_SOURCE_DIR}/tests/win/winebed/nostdio.c)
qarn_winebed_program(resedit SOURCES ${PROJECT_SOURCE_DIR}/tests/win/winebed/resedit.c)

# Loaded by the probe into the process that shows a message box; exports undecorated names.
add_library(winbedhook SHARED ${PROJECT_SOURCE_DIR}/tools/winebed/winbedhook.c)
set_target_properties(winbedhook PROPERTIES PREFIX "" RUNTIME_OUTPUT_DIRECTORY ${QARN_WINEBED_BIN})
target_compile_definitions(winbedhook PRIVATE UNICODE _UNICODE)
target_link_options(winbedhook PRIVATE -static -Wl,--kill-at)
target_link_libraries(winbedhook PRIVATE user32)
add_dependencies(msgprobe winbedhook)

# --- Sample packages, built by wixl ------------------------------------------------------------
set(QARN_SAMPLE_PACKAGES)
foreach(pair IN ITEMS sample:QuarnellSample sample-reboot:QuarnellSampleReboot sample-refused:QuarnellSampleRefused)
  string(REPLACE ":" ";" pair ${pair})
  list(GET pair 0 wxs)
  list(GET pair 1 msi)
  add_custom_command(OUTPUT ${QARN_SAMPLES_BIN}/${msi}.msi
    COMMAND ${CMAKE_COMMAND} -E make_directory ${QARN_SAMPLES_BIN}
    COMMAND ${QARN_WIXL} -o ${QARN_SAMPLES_BIN}/${msi}.msi ${PROJECT_SOURCE_DIR}/samples/${wxs}.wxs
    WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}/samples
    DEPENDS ${PROJECT_SOURCE_DIR}/samples/${wxs}.wxs ${PROJECT_SOURCE_DIR}/samples/sample.txt
    COMMENT "Building sample package ${msi}.msi"
    VERBATIM)
  list(APPEND QARN_SAMPLE_PACKAGES ${QARN_SAMPLES_BIN}/${msi}.msi)
endforeach()
add_custom_target(qarn-samples ALL DEPENDS ${QARN_SAMPLE_PACKAGES})

# --- The fixture: prefixes, wineservers and Xvfb for one test run ------------------------------
set(QARN_WINEBED_TEST_ENV QARN_WINEBED_CONFIG=${QARN_WINEBED_CONFIG})
add_test(NAME wine.bed.setup COMMAND ${QARN_PYTHON3} ${QARN_WINEBED_PY} setup)
add_test(NAME wine.bed.teardown COMMAND ${QARN_PYTHON3} ${QARN_WINEBED_PY} teardown)
set_tests_properties(wine.bed.setup PROPERTIES FIXTURES_SETUP winebed TIMEOUT 300
  ENVIRONMENT "${QARN_WINEBED_TEST_ENV}")
set_tests_properties(wine.bed.teardown PROPERTIES FIXTURES_CLEANUP winebed TIMEOUT 120
  ENVIRONMENT "${QARN_WINEBED_TEST_ENV}")

function(qarn_winebed_test name)
  add_test(NAME ${name} COMMAND ${ARGN})
  set_tests_properties(${name} PROPERTIES FIXTURES_REQUIRED winebed TIMEOUT 300
    ENVIRONMENT "${QARN_WINEBED_TEST_ENV}")
endfunction()

# Windows GoogleTest programs: one ctest entry per test suite (one Wine process per suite keeps
# a full run fast). Suites are read from the sources at configure time; editing a test source
# configures again.
function(qarn_winebed_add_gtest_suites target group)
  set(suites)
  set(pattern "^[ \t]*(TEST|TEST_F|TEST_P|TYPED_TEST|TYPED_TEST_P)[ \t]*\\([ \t]*([A-Za-z_][A-Za-z0-9_]*)")
  foreach(src IN LISTS ARGN)
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${src})
    file(STRINGS ${src} lines REGEX "${pattern}")
    foreach(line IN LISTS lines)
      if(line MATCHES "${pattern}")
        list(APPEND suites ${CMAKE_MATCH_2})
      endif()
    endforeach()
  endforeach()
  list(REMOVE_DUPLICATES suites)
  foreach(suite IN LISTS suites)
    qarn_winebed_test(wine.${group}.${suite}
      ${QARN_PYTHON3} ${QARN_WINEBED_PY} gtest $<TARGET_FILE:${target}> ${suite})
  endforeach()
endfunction()

if(TARGET qarn-common-tests-win)
  qarn_winebed_add_gtest_suites(qarn-common-tests-win common ${QARN_COMMON_TEST_SOURCES})
endif()
if(TARGET qarn-win-tests)
  qarn_winebed_add_gtest_suites(qarn-win-tests win ${QARN_WIN_TEST_SOURCES})
endif()

# Installers that several Python tests run, built once for the whole run (beside the prefixes
# being booted): tests/wine/e2e_shared.py.
add_test(NAME wine.bed.installers COMMAND ${QARN_PYTHON3} ${PROJECT_SOURCE_DIR}/tests/wine/e2e_shared.py)
set_tests_properties(wine.bed.installers PROPERTIES FIXTURES_SETUP winebed-installers TIMEOUT 300
  ENVIRONMENT "${QARN_WINEBED_TEST_ENV}")

# Python tests: tests/wine/test_<name>.py becomes wine.py.<name>. A line
# "# winebed-lock: wine-msi" (the Windows Installer of a prefix) or "# winebed-lock:
# installer-mutex" (the installer's single-instance mutex; it takes the mutex and then runs the
# Windows Installer) gives the test a prefix pair of its own for its whole run: both belong to
# a prefix, so tests in different pairs do not meet. Any other lock name serialises the test
# with every other test naming it.
file(GLOB QARN_WINE_PY_TESTS CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/tests/wine/test_*.py)
foreach(script IN LISTS QARN_WINE_PY_TESTS)
  get_filename_component(stem ${script} NAME_WE)
  string(REGEX REPLACE "^test_" "" name ${stem})
  qarn_winebed_test(wine.py.${name} ${QARN_PYTHON3} ${script})
  set_property(TEST wine.py.${name} APPEND PROPERTY FIXTURES_REQUIRED winebed-installers)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${script})
  file(STRINGS ${script} locks REGEX "^# winebed-lock: ")
  list(TRANSFORM locks REPLACE "^# winebed-lock: *" "")
  list(TRANSFORM locks STRIP)
  if("wine-msi" IN_LIST locks OR "installer-mutex" IN_LIST locks)
    list(REMOVE_ITEM locks wine-msi installer-mutex)
    set_property(TEST wine.py.${name} APPEND PROPERTY ENVIRONMENT QARN_WINEBED_LEASE=pair)
    set_tests_properties(wine.py.${name} PROPERTIES RESOURCE_GROUPS winebed_pairs:1)
  endif()
  if(locks)
    set_tests_properties(wine.py.${name} PROPERTIES RESOURCE_LOCK "${locks}")
  endif()
endforeach()

# Start-up and lazy-binding test programs and their fixtures.
include(cmake/StartupTests.cmake)

# The installation end to end.
include(cmake/E2E.cmake)
