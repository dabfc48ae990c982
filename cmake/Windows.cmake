# Windows target, cross-compiled with i686-w64-mingw32: the installer stub without the
# toolchain's run-time, the runtime library, and the Windows test programs run under Wine.
# Cross tools carry the target prefix; a MinGW toolchain on Windows itself (MSYS2) has plain names.
if(QARN_MINGW_PREFIX)
  set(_qarn_tool_prefix ${QARN_MINGW_PREFIX}-)
endif()
find_program(QARN_OBJDUMP NAMES ${_qarn_tool_prefix}objdump objdump REQUIRED)
find_program(QARN_WINDRES NAMES ${_qarn_tool_prefix}windres windres REQUIRED)

# Flags of the product code: no exceptions, no RTTI, no run-time library, no unwind tables,
# and no jump tables (on this target each is a table of absolute addresses, relocated one by
# one; the compare chains instead are smaller).
set(QARN_NOCRT_CXX_FLAGS ${QARN_RUNTIME_CXX_FLAGS} -ffreestanding -fno-asynchronous-unwind-tables
  -fno-stack-protector -fno-ident -ffunction-sections -fno-jump-tables)
# Frames larger than a page are probed page by page inline, which Windows needs to move its
# guard page down (4 KiB, the x86 page), instead of through ___chkstk_ms; that probe
# mechanism forces reserved outgoing-argument space in every function, the inline one does
# not, so arguments are pushed. Windows gives x86 code only 4-byte stack alignment, and the
# code says so: GCC realigns a frame where a local needs more (no SSE is generated). Data is
# aligned as the ABI asks, not to 32 bytes for arrays as for vector code this code has none of.
list(APPEND QARN_NOCRT_CXX_FLAGS -mno-stack-arg-probe -fstack-clash-protection
  --param=stack-clash-protection-guard-size=12 --param=stack-clash-protection-probe-interval=12
  -mno-accumulate-outgoing-args -mpreferred-stack-boundary=2 -malign-data=abi)
# Source names (memory tags, loader assertions) relative to the project: shorter, and the same
# image from any checkout.
list(APPEND QARN_NOCRT_CXX_FLAGS -fmacro-prefix-map=${PROJECT_SOURCE_DIR}/=)
# Link-time optimisation of the product: the objects carry the compiler's intermediate code for
# the product's link and ordinary code as well, which the test programs link (qarnrt below).
list(APPEND QARN_NOCRT_CXX_FLAGS -flto -ffat-lto-objects)
# Compiled as ordinary code only: top-level assembly, which defines symbols link-time
# optimisation cannot see, and the memory and string primitives, which the code generated at
# link time may call without a reference the linker saw before.
set_source_files_properties(${PROJECT_SOURCE_DIR}/Runtime/r3/win/ldrLazy-win.cpp
  ${PROJECT_SOURCE_DIR}/Runtime/r3/win/nocrt-ldrLazyTables-win.cpp
  ${PROJECT_SOURCE_DIR}/Runtime/r3/win/nocrt-memory-win.cpp PROPERTIES COMPILE_OPTIONS -fno-lto)

add_library(qarnrt STATIC ${QARN_PORTABLE_SOURCES} ${QARN_WINDOWS_SOURCES})
target_include_directories(qarnrt PUBLIC ${QARN_INCLUDE_DIRS})
target_compile_definitions(qarnrt PUBLIC ${QARN_VERSION_DEFINES} UNICODE _UNICODE WIN32_LEAN_AND_MEAN
  _WIN32_WINNT=0x0601)
target_compile_options(qarnrt PRIVATE ${QARN_NOCRT_CXX_FLAGS})
# The runtime calls the NT native interfaces directly; test programs need ntdll as well.
target_link_libraries(qarnrt PUBLIC ntdll)
# Programs link the runtime's ordinary code, unless they are the product (QARN_LTO_LINK).
target_link_options(qarnrt INTERFACE $<$<NOT:$<BOOL:$<TARGET_PROPERTY:QARN_LTO_LINK>>>:-fno-lto>)

# The run-time replacement (entry, memory and string primitives, termination callbacks):
# only the product links it; test programs keep the toolchain's run-time.
add_library(qarnnocrt STATIC ${QARN_NOCRT_SOURCES})
target_link_libraries(qarnnocrt PUBLIC qarnrt)
target_compile_options(qarnnocrt PRIVATE ${QARN_NOCRT_CXX_FLAGS})

# The installer stub without payload. The builder (tools/qarn-build) links the same
# objects again together with the payload resources.
add_library(qarnstub STATIC ${QARN_STUB_SOURCES})
target_link_libraries(qarnstub PUBLIC qarnnocrt qarnrt)
target_compile_options(qarnstub PRIVATE ${QARN_NOCRT_CXX_FLAGS})

# The linker script keeps the sections few and puts only the resources on a page of the file.
set(QARN_STUB_LINKER_SCRIPT ${PROJECT_SOURCE_DIR}/cmake/ld/qarn-stub.ld)
# The other layout, which the builder tries as well (see the script), and the parts both include.
set(QARN_STUB_LAYOUTS ${QARN_STUB_LINKER_SCRIPT} ${PROJECT_SOURCE_DIR}/cmake/ld/qarn-stub-rdata-last.ld)
file(GLOB QARN_STUB_LINKER_FILES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/cmake/ld/*.ld)
set(QARN_STUB_LINK_OPTIONS -nostdlib -nostartfiles -static -Wl,-e,_rtNoCrtEntry@0
  -Wl,--subsystem,windows -Wl,--gc-sections -Wl,--dynamicbase -Wl,--nxcompat -s
  -Wl,-L,${PROJECT_SOURCE_DIR}/cmake/ld -Wl,-T,${QARN_STUB_LINKER_SCRIPT})
# PE header flags of a current program: aware of terminal servers, so that Windows applies no
# compatibility redirection of the Windows directory and INI files in a remote session.
list(APPEND QARN_STUB_LINK_OPTIONS -Wl,--tsaware)
# The whole product is optimised for size as one unit. It divides no 64-bit value, so it needs
# none of libgcc's division helpers; a program that does must name them up front
# (-Wl,-u,___udivdi3): this linker (binutils 2.40) crashes when the code generated at link time
# asks for an archive member that its first pass did not load.
list(APPEND QARN_STUB_LINK_OPTIONS -Os -flto -flto-partition=one)
# The run-time pieces and the runtime call each other, hence the group.
set(QARN_STUB_LINK_LIBS -Wl,--whole-archive qarnstub -Wl,--no-whole-archive
  -Wl,--start-group qarnnocrt qarnrt -Wl,--end-group kernel32 ntdll gcc)

# The application manifest (RT_MANIFEST 1) as a resource object; the builder compiles the same
# manifest file into every installer's own resources.
set(QARN_APP_MANIFEST ${PROJECT_SOURCE_DIR}/Installer/win/res/QarnStub.manifest)
set(QARN_APP_MANIFEST_OBJECT ${CMAKE_BINARY_DIR}/QarnStub-manifest.res.o)
add_custom_command(OUTPUT ${QARN_APP_MANIFEST_OBJECT}
  COMMAND ${QARN_WINDRES} --input-format=rc --output-format=coff
    -i ${PROJECT_SOURCE_DIR}/Installer/win/res/QarnStub-manifest.rc -o ${QARN_APP_MANIFEST_OBJECT}
  WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}/Installer/win/res
  DEPENDS ${PROJECT_SOURCE_DIR}/Installer/win/res/QarnStub-manifest.rc ${QARN_APP_MANIFEST}
  COMMENT "Compiling the application manifest" VERBATIM)

add_executable(QarnStub ${PROJECT_SOURCE_DIR}/Installer/win/res/stub-defaults.cpp ${QARN_APP_MANIFEST_OBJECT})
set_target_properties(QarnStub PROPERTIES LINKER_LANGUAGE CXX LINK_DEPENDS "${QARN_STUB_LINKER_FILES}"
  QARN_LTO_LINK ON)
target_link_options(QarnStub PRIVATE ${QARN_STUB_LINK_OPTIONS} -Wl,-Map,${CMAKE_BINARY_DIR}/QarnStub.map)
target_link_libraries(QarnStub PRIVATE ${QARN_STUB_LINK_LIBS})
target_compile_options(QarnStub PRIVATE ${QARN_NOCRT_CXX_FLAGS})
# The stub linked once more for the size benchmark (bench/, not the product, not built by
# default): each function in a section of its own, so that the linker map shows what every
# function takes after link-time optimisation. The sections cost a few bytes of alignment.
add_executable(QarnStub-sizes EXCLUDE_FROM_ALL ${PROJECT_SOURCE_DIR}/Installer/win/res/stub-defaults.cpp
  ${QARN_APP_MANIFEST_OBJECT})
set_target_properties(QarnStub-sizes PROPERTIES LINKER_LANGUAGE CXX LINK_DEPENDS "${QARN_STUB_LINKER_FILES}"
  QARN_LTO_LINK ON)
target_link_options(QarnStub-sizes PRIVATE ${QARN_STUB_LINK_OPTIONS} -ffunction-sections
  -Wl,-Map,${CMAKE_BINARY_DIR}/QarnStub-sizes.map)
target_link_libraries(QarnStub-sizes PRIVATE ${QARN_STUB_LINK_LIBS})
target_compile_options(QarnStub-sizes PRIVATE ${QARN_NOCRT_CXX_FLAGS})
include(cmake/Builder.cmake)

# Tests run under Wine, from the Linux cross build only.
if(CMAKE_CROSSCOMPILING)
  # GoogleTest built from Debian's sources with the cross compiler.
  set(QARN_GTEST_SRC /usr/src/googletest/googletest)
  add_library(qarn_gtest STATIC ${QARN_GTEST_SRC}/src/gtest-all.cc ${QARN_GTEST_SRC}/src/gtest_main.cc)
  target_include_directories(qarn_gtest SYSTEM PUBLIC ${QARN_GTEST_SRC}/include PRIVATE ${QARN_GTEST_SRC})
  target_compile_definitions(qarn_gtest PUBLIC GTEST_HAS_PTHREAD=0)

  # Test programs use the toolchain's run-time and must be static to start under Wine.
  function(qarn_add_windows_test_exe name)
    add_executable(${name} ${ARGN})
    target_link_libraries(${name} PRIVATE qarnrt qarn_gtest)
    target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
    target_link_options(${name} PRIVATE -static)
  endfunction()

  if(QARN_COMMON_TEST_SOURCES)
    qarn_add_windows_test_exe(qarn-common-tests-win ${QARN_COMMON_TEST_SOURCES})
  endif()
  if(QARN_WIN_TEST_SOURCES)
    qarn_add_windows_test_exe(qarn-win-tests ${QARN_WIN_TEST_SOURCES})
  endif()

  # Registers the test programs above under Wine, with the test bed's fixture.
  include(cmake/WineBed.cmake)
endif()
