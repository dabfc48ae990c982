# The sample installer: the test bed's sample package built into an installer with the test
# publisher certificate (tools/demo.sh runs it).
set(QARN_SAMPLE_INSTALLER ${CMAKE_BINARY_DIR}/samples/QuarnellSampleSetup.exe)
qarn_add_installer(qarn-sample-installer
  OUTPUT ${QARN_SAMPLE_INSTALLER}
  CERT ${QARN_TEST_CERT}
  VERSION ${QARN_VERSION_MAJOR}.${QARN_VERSION_MINOR}.${QARN_VERSION_BUILD}.${QARN_VERSION_REVISION}
  PACKAGE any ${CMAKE_BINARY_DIR}/samples/QuarnellSample.msi
  PRODUCT "Quarnell Sample")
