# Which sources go where. Folders decide (see docs/build.md):
#  - Runtime/common, Runtime/generic, Installer/common: plain C++, built natively and for Windows;
#  - every other folder under Runtime/ and Installer/: Windows only;
#  - files named nocrt-*.cpp: the run-time replacement, linked into the product only;
#  - files named *-posix.cpp: native stand-ins for a Windows-only piece.
file(GLOB_RECURSE QARN_ALL_SOURCES CONFIGURE_DEPENDS
  ${PROJECT_SOURCE_DIR}/Runtime/*.cpp ${PROJECT_SOURCE_DIR}/Installer/*.cpp)

set(QARN_PORTABLE_SOURCES)
set(QARN_WINDOWS_SOURCES)
set(QARN_NOCRT_SOURCES)
set(QARN_STUB_SOURCES)
set(QARN_POSIX_SOURCES)
foreach(src IN LISTS QARN_ALL_SOURCES)
  file(RELATIVE_PATH rel ${PROJECT_SOURCE_DIR} ${src})
  get_filename_component(name ${src} NAME)
  if(name MATCHES "-posix\\.cpp$")
    list(APPEND QARN_POSIX_SOURCES ${src})
  elseif(name MATCHES "^nocrt-")
    list(APPEND QARN_NOCRT_SOURCES ${src})
  elseif(rel MATCHES "^Installer/win/Stub/")
    list(APPEND QARN_STUB_SOURCES ${src})
  elseif(rel MATCHES "^(Runtime/common|Runtime/generic|Installer/common)/")
    list(APPEND QARN_PORTABLE_SOURCES ${src})
  else()
    list(APPEND QARN_WINDOWS_SOURCES ${src})
  endif()
endforeach()

file(GLOB_RECURSE QARN_COMMON_TEST_SOURCES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/tests/common/*.cpp)
file(GLOB_RECURSE QARN_WIN_TEST_SOURCES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/tests/win/*.cpp)

set(QARN_INCLUDE_DIRS ${PROJECT_SOURCE_DIR}/Runtime/include ${PROJECT_SOURCE_DIR}/Installer/include
  ${CMAKE_BINARY_DIR}/generated)

# The product composes its help text from the option records (Installer/common/QarnStubCmdLine.cpp);
# Installer/common/QarnStubHelp.txt is the golden copy it is checked against, word for word (its
# last line end is not part of the text). It becomes the string literal QarnStubHelp.inc, which
# the native tests include; the Wine tests read the file itself.
set(QARN_HELP_TEXT ${PROJECT_SOURCE_DIR}/Installer/common/QarnStubHelp.txt)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${QARN_HELP_TEXT})
file(READ ${QARN_HELP_TEXT} help_text)
string(REGEX REPLACE "\n$" "" help_text "${help_text}")
string(REPLACE "\\" "\\\\" help_text "${help_text}")
string(REPLACE "\"" "\\\"" help_text "${help_text}")
string(REPLACE "\n" "\\n\"\n    \"" help_text "${help_text}")
file(WRITE ${CMAKE_BINARY_DIR}/generated/QarnStubHelp.inc.new
  "/* Generated from Installer/common/QarnStubHelp.txt; do not edit. */\n    \"${help_text}\"\n")
configure_file(${CMAKE_BINARY_DIR}/generated/QarnStubHelp.inc.new ${CMAKE_BINARY_DIR}/generated/QarnStubHelp.inc COPYONLY)
set(QARN_VERSION_DEFINES
  QARN_VERSION_MAJOR=${QARN_VERSION_MAJOR} QARN_VERSION_MINOR=${QARN_VERSION_MINOR}
  QARN_VERSION_BUILD=${QARN_VERSION_BUILD} QARN_VERSION_REVISION=${QARN_VERSION_REVISION})

# Flags every runtime and installer unit is built with, on both targets.
set(QARN_RUNTIME_CXX_FLAGS -fno-exceptions -fno-rtti -fno-threadsafe-statics
  -Wall -Wextra -Wno-unused-parameter)
