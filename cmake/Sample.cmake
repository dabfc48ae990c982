# The sample installer: the test bed's sample package built into an installer signed with the
# test publisher certificate, which it also carries for "TrustedPublisher" (tools/demo.sh runs it).
set(QARN_SAMPLE_INSTALLER ${CMAKE_BINARY_DIR}/samples/QuarnellSampleSetup.exe)
quarnell_add_installer(qarn-sample-installer
  OUTPUT ${QARN_SAMPLE_INSTALLER}
  SIGN_CERT ${QARN_TEST_CERT_PEM} SIGN_KEY ${QARN_TEST_KEY}
  VERSION ${QARN_VERSION}
  PRODUCT "Quarnell Sample" COMPANY "Quarnell"
  PACKAGES any:${CMAKE_BINARY_DIR}/samples/QuarnellSample.msi)
