# The installation end to end. Unit level: a GoogleTest program that links the stub's Windows
# Installer step and its message handler with fakes of the MSI.DLL functions, its certificate step with the real
# CRYPT32 (in a private store of the current user), and its extraction directory with the
# cleanup list in a temporary directory of its own, run under Wine like the other Windows test
# programs. The end-to-end Python tests (tests/wine/test_e2e_*.py) need no rules: they build
# their packages with wixl (samples/e2e-product.wxs and the samples) and their installers with
# the builder at test time.
set(QARN_STUB_TEST_SOURCES ${PROJECT_SOURCE_DIR}/tests/stub/install-msi-test.cpp
  ${PROJECT_SOURCE_DIR}/tests/stub/cert-store-test.cpp ${PROJECT_SOURCE_DIR}/tests/stub/format-families-test.cpp
  ${PROJECT_SOURCE_DIR}/tests/stub/option-types-test.cpp ${PROJECT_SOURCE_DIR}/tests/stub/sdk-constants-test.cpp
  ${PROJECT_SOURCE_DIR}/tests/stub/extract-dir-test.cpp ${PROJECT_SOURCE_DIR}/tests/stub/cleanup-test.cpp)
# The stub's own "%R" family table and option value types replace the runtime's here, as in
# the product.
add_executable(qarn-msi-cert-tests ${QARN_STUB_TEST_SOURCES}
  ${PROJECT_SOURCE_DIR}/Installer/win/Stub/QarnStubMsi.cpp
  ${PROJECT_SOURCE_DIR}/Installer/win/Stub/QarnStubMsiUi.cpp
  ${PROJECT_SOURCE_DIR}/Installer/win/Stub/QarnStubCertUtil.cpp
  ${PROJECT_SOURCE_DIR}/Installer/win/Stub/QarnStubFormatFamilies.cpp
  ${PROJECT_SOURCE_DIR}/Installer/win/Stub/QarnStubOptionTypes.cpp
  ${PROJECT_SOURCE_DIR}/Installer/win/Stub/QarnStubExtractDir.cpp
  ${PROJECT_SOURCE_DIR}/Installer/win/Stub/QarnStubCleanup.cpp
  ${PROJECT_SOURCE_DIR}/Installer/win/Stub/QarnStubFileAt.cpp
  ${PROJECT_SOURCE_DIR}/tests/common/installer/QarnStubMessagesCapture.cpp)
target_include_directories(qarn-msi-cert-tests PRIVATE ${PROJECT_SOURCE_DIR}/tests)
# Every "%R" directive of the installer's texts, for the family test to check against the
# stub's table (tools/rt-directives.py).
file(GLOB_RECURSE QARN_INSTALLER_TEXT_SOURCES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/Installer/*.cpp
  ${PROJECT_SOURCE_DIR}/Installer/*.h ${PROJECT_SOURCE_DIR}/Installer/*.txt)
set(QARN_RT_DIRECTIVES ${CMAKE_BINARY_DIR}/generated/QarnStubRtDirectives.inc)
add_custom_command(OUTPUT ${QARN_RT_DIRECTIVES}
  COMMAND ${QARN_PYTHON3} ${PROJECT_SOURCE_DIR}/tools/rt-directives.py ${QARN_RT_DIRECTIVES} ${PROJECT_SOURCE_DIR}
    ${QARN_INSTALLER_TEXT_SOURCES}
  DEPENDS ${PROJECT_SOURCE_DIR}/tools/rt-directives.py ${QARN_INSTALLER_TEXT_SOURCES}
  COMMENT "Listing the %R directives of the installer's texts" VERBATIM)
target_sources(qarn-msi-cert-tests PRIVATE ${QARN_RT_DIRECTIVES})
target_link_libraries(qarn-msi-cert-tests PRIVATE qarnrt qarn_gtest comctl32 crypt32)
target_link_options(qarn-msi-cert-tests PRIVATE -static)
qarn_winebed_add_gtest_suites(qarn-msi-cert-tests stub ${QARN_STUB_TEST_SOURCES})
