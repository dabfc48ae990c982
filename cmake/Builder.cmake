# The installer builder: the kit it links against (the stub archives and the link line), a
# test publisher certificate, and qarn_add_installer() for projects that build with CMake.
# Every Python step of the build and the tests runs ${QARN_PYTHON3}; the system's comes first.
find_program(QARN_PYTHON3 NAMES python3 PATHS /usr/bin NO_DEFAULT_PATH)
find_program(QARN_PYTHON3 NAMES python3 REQUIRED)
set(QARN_BUILDER ${PROJECT_SOURCE_DIR}/tools/qarn-build/qarn-build.py)
set(QARN_KIT_FILE ${CMAKE_BINARY_DIR}/qarn-kit.json)

set(_qarn_kit_cxxflags -Os ${QARN_NOCRT_CXX_FLAGS})
set(_qarn_kit_ldflags ${QARN_STUB_LINK_OPTIONS})
list(TRANSFORM _qarn_kit_cxxflags PREPEND "\"")
list(TRANSFORM _qarn_kit_cxxflags APPEND "\"")
list(JOIN _qarn_kit_cxxflags ", " _qarn_kit_cxxflags)
list(TRANSFORM _qarn_kit_ldflags PREPEND "\"")
list(TRANSFORM _qarn_kit_ldflags APPEND "\"")
list(JOIN _qarn_kit_ldflags ", " _qarn_kit_ldflags)
file(GENERATE OUTPUT ${QARN_KIT_FILE} CONTENT "{
  \"cxx\": \"${CMAKE_CXX_COMPILER}\",
  \"windres\": \"${QARN_WINDRES}\",
  \"cxxflags\": [${_qarn_kit_cxxflags}],
  \"includes\": [\"${PROJECT_SOURCE_DIR}/Runtime/include\", \"${PROJECT_SOURCE_DIR}/Installer/include\"],
  \"stub_archive\": \"$<TARGET_FILE:qarnstub>\",
  \"archives\": [\"$<TARGET_FILE:qarnnocrt>\", \"$<TARGET_FILE:qarnrt>\"],
  \"ldflags\": [${_qarn_kit_ldflags}],
  \"libs\": [\"kernel32\", \"ntdll\", \"gcc\"]
}
")

# A throw-away code-signing certificate for the sample and the tests; its key stays in the
# build tree and is never committed.
find_program(QARN_OPENSSL openssl REQUIRED)
set(QARN_TEST_CERT ${CMAKE_BINARY_DIR}/certs/test-publisher.der)
add_custom_command(OUTPUT ${QARN_TEST_CERT}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/certs
  COMMAND ${QARN_OPENSSL} req -x509 -newkey rsa:2048 -nodes -days 3650
    -subj "/CN=Quarnell Test Publisher/O=Quarnell" -addext "extendedKeyUsage=codeSigning"
    -keyout ${CMAKE_BINARY_DIR}/certs/test-publisher.key -outform DER -out ${QARN_TEST_CERT}
  COMMENT "Generating the test publisher certificate" VERBATIM)
add_custom_target(qarn-test-cert ALL DEPENDS ${QARN_TEST_CERT})

# qarn_add_installer(<target> OUTPUT <exe> CERT <der> VERSION <a.b.c.d>
#                    PACKAGE <any|x86|x64> <file> [AS <name>] [PACKAGE ...] [PRODUCT <name>])
function(qarn_add_installer target)
  set(args ${ARGN})
  cmake_parse_arguments(PARSE_ARGV 1 QI "" "OUTPUT;CERT;VERSION;PRODUCT" "")
  set(cmd ${QARN_PYTHON3} ${QARN_BUILDER} --kit ${QARN_KIT_FILE} --output ${QI_OUTPUT} --cert ${QI_CERT}
    --version ${QI_VERSION})
  if(QI_PRODUCT)
    list(APPEND cmd --product ${QI_PRODUCT})
  endif()
  set(deps ${QI_CERT} ${QARN_BUILDER})
  list(LENGTH args n)
  set(i 0)
  while(i LESS n)
    list(GET args ${i} word)
    if(word STREQUAL "PACKAGE")
      math(EXPR ia "${i} + 1")
      math(EXPR if "${i} + 2")
      list(GET args ${ia} arch)
      list(GET args ${if} file)
      set(package_arg "${arch}:${file}")
      list(APPEND deps ${file})
      math(EXPR i "${i} + 3")
      if(i LESS n)
        list(GET args ${i} maybe_as)
        if(maybe_as STREQUAL "AS")
          math(EXPR in "${i} + 1")
          list(GET args ${in} name)
          set(package_arg "${package_arg}:${name}")
          math(EXPR i "${i} + 2")
        endif()
      endif()
      list(APPEND cmd --package ${package_arg})
    else()
      math(EXPR i "${i} + 1")
    endif()
  endwhile()
  add_custom_command(OUTPUT ${QI_OUTPUT} COMMAND ${cmd}
    DEPENDS ${deps} qarnstub qarnnocrt qarnrt
    COMMENT "Building installer ${QI_OUTPUT}" VERBATIM)
  add_custom_target(${target} ALL DEPENDS ${QI_OUTPUT})
endfunction()

# The builder's tests, the stub's test build and the sample installer belong to the Linux
# build with its Wine test bed; a MinGW build on Windows makes the stub and the kit only.
if(CMAKE_CROSSCOMPILING)
  add_test(NAME tools.qarn-build COMMAND ${QARN_PYTHON3} ${PROJECT_SOURCE_DIR}/tests/tools/test_qarn_build.py)
  set_tests_properties(tools.qarn-build PROPERTIES ENVIRONMENT
    "QARN_BUILDER=${QARN_BUILDER};QARN_KIT=${QARN_KIT_FILE};QARN_TEST_CERT=${QARN_TEST_CERT}")
  include(cmake/StubTestBuild.cmake)
  include(cmake/Sample.cmake)
endif()
