# Native Linux build: the platform-independent code, its tests under ASan/UBSan,
# optional libFuzzer targets, and (by default) the Windows build as a sub-build.
option(QARN_SANITIZE "Build native code with AddressSanitizer and UBSan" ON)
option(QARN_FUZZ "Build the libFuzzer targets under fuzz/ (needs clang)" OFF)
option(QARN_WITH_WINDOWS "Cross-build the Windows target and its Wine tests" ON)

set(QARN_SANITIZER_FLAGS)
if(QARN_SANITIZE)
  set(QARN_SANITIZER_FLAGS -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
endif()
if(QARN_FUZZ)
  # Fuzzing is throughput: unoptimised, the instrumented parsers ran about four times slower.
  list(APPEND QARN_SANITIZER_FLAGS -fsanitize=fuzzer-no-link -O1 -gline-tables-only)
endif()

add_library(qarn_portable STATIC ${QARN_PORTABLE_SOURCES} ${QARN_POSIX_SOURCES})
target_include_directories(qarn_portable PUBLIC ${QARN_INCLUDE_DIRS})
target_compile_definitions(qarn_portable PUBLIC ${QARN_VERSION_DEFINES})
target_compile_options(qarn_portable PRIVATE ${QARN_RUNTIME_CXX_FLAGS})
target_compile_options(qarn_portable PUBLIC ${QARN_SANITIZER_FLAGS})
target_link_options(qarn_portable PUBLIC ${QARN_SANITIZER_FLAGS})

find_package(GTest REQUIRED)
include(GoogleTest)
if(QARN_COMMON_TEST_SOURCES)
  add_executable(qarn-common-tests ${QARN_COMMON_TEST_SOURCES})
  target_link_libraries(qarn-common-tests PRIVATE qarn_portable GTest::gtest GTest::gtest_main)
  target_include_directories(qarn-common-tests PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  # Parameterised cases keep their index in the name, not a dump of the parameter.
  gtest_discover_tests(qarn-common-tests TEST_PREFIX "native." DISCOVERY_TIMEOUT 60 NO_PRETTY_VALUES)
endif()

file(GLOB QARN_FUZZ_SOURCES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/fuzz/fuzz-*.cpp)
if(QARN_FUZZ)
  foreach(src IN LISTS QARN_FUZZ_SOURCES)
    get_filename_component(name ${src} NAME_WE)
    add_executable(${name} ${src})
    target_link_libraries(${name} PRIVATE qarn_portable)
    target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  endforeach()
else()
  # Without libFuzzer the targets are still compiled with every build (not linked, as they
  # have no main), so that they keep up with the interfaces they call.
  add_library(qarn-fuzz-sources OBJECT ${QARN_FUZZ_SOURCES})
  target_link_libraries(qarn-fuzz-sources PRIVATE qarn_portable)
endif()

if(QARN_WITH_WINDOWS)
  include(ExternalProject)
  set(QARN_WIN_BINARY_DIR ${CMAKE_BINARY_DIR}/win)
  ExternalProject_Add(windows
    SOURCE_DIR ${PROJECT_SOURCE_DIR}
    BINARY_DIR ${QARN_WIN_BINARY_DIR}
    CMAKE_ARGS
      -DCMAKE_TOOLCHAIN_FILE=${PROJECT_SOURCE_DIR}/cmake/toolchain-mingw32.cmake
      -DCMAKE_BUILD_TYPE=MinSizeRel
      -DQARN_VERSION_MAJOR=${QARN_VERSION_MAJOR} -DQARN_VERSION_MINOR=${QARN_VERSION_MINOR}
      -DQARN_VERSION_BUILD=${QARN_VERSION_BUILD} -DQARN_VERSION_REVISION=${QARN_VERSION_REVISION}
    INSTALL_COMMAND ""
    BUILD_ALWAYS ON
    USES_TERMINAL_BUILD ON)
  # The Windows build declares its Wine tests in its own top-level test file; one ctest run covers both.
  file(WRITE ${CMAKE_BINARY_DIR}/IncludeWindowsTests.cmake
    "include(\"${QARN_WIN_BINARY_DIR}/CTestTestfile.cmake\" OPTIONAL)\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${CMAKE_BINARY_DIR}/IncludeWindowsTests.cmake)
endif()
