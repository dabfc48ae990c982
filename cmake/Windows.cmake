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

# The installer stub's own code, linked into the finished stub QarnStub.exe (no payload); the
# builder (tools/qarn-build) adds the payload to a copy of that file.
add_library(qarnstub STATIC ${QARN_STUB_SOURCES})
target_link_libraries(qarnstub PUBLIC qarnnocrt qarnrt)
target_compile_options(qarnstub PRIVATE ${QARN_NOCRT_CXX_FLAGS})

# The linker script keeps the sections few and the resources last but for the relocations.
set(QARN_STUB_LINKER_SCRIPT ${PROJECT_SOURCE_DIR}/cmake/ld/qarn-stub.ld)
set(QARN_STUB_LINKER_FILES ${QARN_STUB_LINKER_SCRIPT})
set(QARN_STUB_LINK_OPTIONS -nostdlib -nostartfiles -static -Wl,-e,_rtNoCrtEntry@0
  -Wl,--subsystem,windows -Wl,--gc-sections -Wl,--dynamicbase -Wl,--nxcompat -s
  -Wl,-T,${QARN_STUB_LINKER_SCRIPT})
# PE header flags of a current program: aware of terminal servers, so that Windows applies no
# compatibility redirection of the Windows directory and INI files in a remote session.
list(APPEND QARN_STUB_LINK_OPTIONS -Wl,--tsaware)
# The whole product is optimised for size as one unit. It divides no 64-bit value, so it needs
# none of libgcc's division helpers; a program that does must name them up front
# (-Wl,-u,___udivdi3): this linker (binutils 2.40) crashes when the code generated at link time
# asks for an archive member that its first pass did not load.
list(APPEND QARN_STUB_LINK_OPTIONS -Os -flto -flto-partition=one)
# The stub's resources: the application manifest (RT_MANIFEST 1) without its layout
# whitespace (between elements, and runs of it between attributes), which every installer
# carries, and the project's VERSIONINFO, from which the stub reads its version.
set(QARN_APP_MANIFEST ${PROJECT_SOURCE_DIR}/Installer/win/res/QarnStub.manifest)
set(QARN_STUB_RES_DIR ${CMAKE_BINARY_DIR}/res)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${QARN_APP_MANIFEST})
file(READ ${QARN_APP_MANIFEST} manifest)
string(STRIP "${manifest}" manifest)
string(REGEX REPLACE ">[ \t\r\n]+<" "><" manifest "${manifest}")
string(REGEX REPLACE "[ \t\r\n]+" " " manifest "${manifest}")
file(WRITE ${QARN_STUB_RES_DIR}/QarnStub.manifest.new "${manifest}")
configure_file(${QARN_STUB_RES_DIR}/QarnStub.manifest.new ${QARN_STUB_RES_DIR}/QarnStub.manifest COPYONLY)
configure_file(${PROJECT_SOURCE_DIR}/Installer/win/res/QarnStub.rc.in ${QARN_STUB_RES_DIR}/QarnStub.rc @ONLY)
set(QARN_STUB_RES_OBJECT ${QARN_STUB_RES_DIR}/QarnStub.res.o)
add_custom_command(OUTPUT ${QARN_STUB_RES_OBJECT}
  COMMAND ${QARN_WINDRES} --input-format=rc --output-format=coff -i QarnStub.rc -o ${QARN_STUB_RES_OBJECT}
  WORKING_DIRECTORY ${QARN_STUB_RES_DIR}
  DEPENDS ${QARN_STUB_RES_DIR}/QarnStub.rc ${QARN_STUB_RES_DIR}/QarnStub.manifest
  COMMENT "Compiling the stub's resources" VERBATIM)

# qarn_add_finished_stub(<target> <stub library>): a finished stub, the stub library's code
# with the run-time pieces and the runtime (which call each other, hence the group) and the
# stub's resources, optimised as one unit.
function(qarn_add_finished_stub target library)
  add_executable(${target} ${QARN_STUB_RES_OBJECT})
  set_target_properties(${target} PROPERTIES LINKER_LANGUAGE CXX LINK_DEPENDS "${QARN_STUB_LINKER_FILES}"
    QARN_LTO_LINK ON)
  target_link_options(${target} PRIVATE ${QARN_STUB_LINK_OPTIONS} -Wl,-Map,${CMAKE_BINARY_DIR}/${target}.map)
  target_link_libraries(${target} PRIVATE -Wl,--whole-archive ${library} -Wl,--no-whole-archive
    -Wl,--start-group qarnnocrt qarnrt -Wl,--end-group kernel32 ntdll gcc)
  target_compile_options(${target} PRIVATE ${QARN_NOCRT_CXX_FLAGS})
endfunction()
qarn_add_finished_stub(QarnStub qarnstub)
# The stub linked once more for the size benchmark (bench/, not the product, not built by
# default): each function in a section of its own, so that the linker map shows what every
# function takes after link-time optimisation. The sections cost a few bytes of alignment.
qarn_add_finished_stub(QarnStub-sizes qarnstub)
set_target_properties(QarnStub-sizes PROPERTIES EXCLUDE_FROM_ALL ON)
target_link_options(QarnStub-sizes PRIVATE -ffunction-sections)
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
