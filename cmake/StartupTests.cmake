# Start-up and lazy-binding test programs: a probe linked exactly like the installer (own
# entry, no run-time library, the lazy import tables), and look-alikes of the lazily bound
# system libraries for the planting tests (tests/wine/test_startup.py, test_dllplanting.py;
# version.dll for the side-by-side redirection a planted manifest asks for).
add_executable(StartupProbe ${PROJECT_SOURCE_DIR}/tests/fixtures/startup/StartupProbe.cpp)
set_target_properties(StartupProbe PROPERTIES LINKER_LANGUAGE CXX LINK_DEPENDS "${QARN_STUB_LINKER_FILES}"
  QARN_LTO_LINK ON)
target_compile_options(StartupProbe PRIVATE ${QARN_NOCRT_CXX_FLAGS})
# Its own lazy tables are top-level assembly, as in the runtime's tables.
set_source_files_properties(${PROJECT_SOURCE_DIR}/tests/fixtures/startup/StartupProbe.cpp PROPERTIES COMPILE_OPTIONS -fno-lto)
# The probe has the runtime's whole "%R" table, whose size formatting divides 64-bit values:
# the division helpers are named up front (see QARN_STUB_LINK_OPTIONS).
target_link_options(StartupProbe PRIVATE ${QARN_STUB_LINK_OPTIONS} -Wl,-u,___udivdi3 -Wl,-u,___udivmoddi4)
target_link_libraries(StartupProbe PRIVATE qarnnocrt qarnrt kernel32 ntdll gcc)

set(QARN_PLANT_DIR ${CMAKE_BINARY_DIR}/startup-plant)
set(QARN_PLANT_TARGETS)
foreach(lib IN ITEMS msi crypt32 ws2_32 user32 shell32 version)
  add_library(plant_${lib} SHARED ${PROJECT_SOURCE_DIR}/tests/fixtures/startup/planted-dll.c)
  set_target_properties(plant_${lib} PROPERTIES PREFIX "" OUTPUT_NAME ${lib}
    RUNTIME_OUTPUT_DIRECTORY ${QARN_PLANT_DIR} ARCHIVE_OUTPUT_DIRECTORY ${QARN_PLANT_DIR}/implib)
  target_link_options(plant_${lib} PRIVATE -nostdlib -nostartfiles -Wl,-e,_PlantedDllMain@12 -s)
  target_link_libraries(plant_${lib} PRIVATE kernel32)
  list(APPEND QARN_PLANT_TARGETS plant_${lib})
endforeach()
add_custom_target(qarn-startup-fixtures ALL DEPENDS StartupProbe ${QARN_PLANT_TARGETS})

# The runtime calls ntdll directly (the loader releases side-by-side results with it), and
# the test programs link the runtime.
foreach(exe IN ITEMS qarn-win-tests qarn-common-tests-win)
  if(TARGET ${exe})
    target_link_libraries(${exe} PRIVATE ntdll)
  endif()
endforeach()
