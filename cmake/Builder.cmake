# The installer builder: quarnell_add_installer() for this project's installers (the builder and
# the finished stub of this build), and a test publisher certificate.
# Every Python step of the build and the tests runs ${QARN_PYTHON3}; the system's comes first.
find_program(QARN_PYTHON3 NAMES python3 PATHS /usr/bin NO_DEFAULT_PATH)
find_program(QARN_PYTHON3 NAMES python3 REQUIRED)
set(QARN_BUILDER ${PROJECT_SOURCE_DIR}/tools/qarn-build/qarn-build.py)
set(QUARNELL_PYTHON ${QARN_PYTHON3})
set(QUARNELL_BUILDER ${QARN_BUILDER})
set(QUARNELL_STUB $<TARGET_FILE:QarnStub>)
set(QUARNELL_STUB_TARGET QarnStub)
include(${PROJECT_SOURCE_DIR}/cmake/QuarnellInstaller.cmake)

# The builder, the finished stub and the package config for other projects, relocatable:
# share/quarnell/qarn-build.py with its package qarn_build (the stub inside it, where the builder
# looks by default) and lib/cmake/Quarnell (find_package(Quarnell)). make dist packs this.
set(QARN_VERSION ${QARN_VERSION_MAJOR}.${QARN_VERSION_MINOR}.${QARN_VERSION_BUILD}.${QARN_VERSION_REVISION})
install(PROGRAMS ${QARN_BUILDER} DESTINATION share/quarnell)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/tools/qarn-build/qarn_build DESTINATION share/quarnell
  PATTERN __pycache__ EXCLUDE PATTERN *.pyc EXCLUDE)
install(PROGRAMS $<TARGET_FILE:QarnStub> DESTINATION share/quarnell/qarn_build)
include(CMakePackageConfigHelpers)
write_basic_package_version_file(${CMAKE_BINARY_DIR}/QuarnellConfigVersion.cmake VERSION ${QARN_VERSION}
  COMPATIBILITY SameMajorVersion ARCH_INDEPENDENT)
install(FILES ${PROJECT_SOURCE_DIR}/cmake/QuarnellConfig.cmake ${PROJECT_SOURCE_DIR}/cmake/QuarnellInstaller.cmake
  ${CMAKE_BINARY_DIR}/QuarnellConfigVersion.cmake DESTINATION lib/cmake/Quarnell)

# A throw-away code-signing certificate for the sample and the tests, as PEM (with its key, for
# signing) and as DER (to embed); the key stays in the build tree and is never committed.
find_program(QARN_OPENSSL openssl REQUIRED)
set(QARN_TEST_CERT ${CMAKE_BINARY_DIR}/certs/test-publisher.der)
set(QARN_TEST_CERT_PEM ${CMAKE_BINARY_DIR}/certs/test-publisher.pem)
set(QARN_TEST_KEY ${CMAKE_BINARY_DIR}/certs/test-publisher.key)
add_custom_command(OUTPUT ${QARN_TEST_CERT} ${QARN_TEST_CERT_PEM} ${QARN_TEST_KEY}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/certs
  COMMAND ${QARN_OPENSSL} req -x509 -newkey rsa:2048 -nodes -days 3650
    -subj "/CN=Quarnell Test Publisher/O=Quarnell"
    -addext "keyUsage=critical,digitalSignature" -addext "extendedKeyUsage=codeSigning"
    -keyout ${QARN_TEST_KEY} -out ${QARN_TEST_CERT_PEM}
  COMMAND ${QARN_OPENSSL} x509 -in ${QARN_TEST_CERT_PEM} -outform DER -out ${QARN_TEST_CERT}
  COMMENT "Generating the test publisher certificate" VERBATIM)
add_custom_target(qarn-test-cert ALL DEPENDS ${QARN_TEST_CERT})

# The builder's tests, the stub's test build and the sample installer belong to the Linux
# build with its Wine test bed; a MinGW build on Windows makes the stub only.
if(CMAKE_CROSSCOMPILING)
  include(cmake/StubTestBuild.cmake)
  include(cmake/Sample.cmake)
  add_test(NAME tools.qarn-build COMMAND ${QARN_PYTHON3} ${PROJECT_SOURCE_DIR}/tests/tools/test_qarn_build.py)
  add_test(NAME tools.dist COMMAND ${QARN_PYTHON3} ${PROJECT_SOURCE_DIR}/tests/tools/test_dist.py)
  set_tests_properties(tools.dist PROPERTIES ENVIRONMENT
    "QARN_SOURCE_DIR=${PROJECT_SOURCE_DIR};QARN_WIN_BUILD=${CMAKE_BINARY_DIR};QARN_TEST_CERT=${QARN_TEST_CERT}")
  set_tests_properties(tools.qarn-build PROPERTIES ENVIRONMENT
    "QARN_BUILDER=${QARN_BUILDER};QARN_STUB=$<TARGET_FILE:QarnStub>;QARN_APP_MANIFEST=${QARN_APP_MANIFEST};QARN_TEST_CERT=${QARN_TEST_CERT};QARN_TEST_CERT_PEM=${QARN_TEST_CERT_PEM};QARN_TEST_KEY=${QARN_TEST_KEY};QARN_OBJDUMP=${QARN_OBJDUMP};QARN_SAMPLE_INSTALLER=${QARN_SAMPLE_INSTALLER}")
endif()
