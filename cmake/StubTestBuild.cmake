# A test build of the installer stub: the same sources compiled with QARN_STUB_TEST_HOOKS, which
# makes the extraction pause after the first re-opening of every file it writes (named events
# "QarnStubTest-Paused" and "QarnStubTest-Resume"), so that a test can change the file at the
# one moment the verification has to notice. The product never links it: the tests hand its
# finished stub, QarnStub-testhooks.exe, to the builder with --stub. The peer program is the
# other side of those events (tests/wine/test_payload_verify.py).
add_library(qarnstub-testhooks STATIC ${QARN_STUB_SOURCES})
target_link_libraries(qarnstub-testhooks PUBLIC qarnnocrt qarnrt)
target_compile_options(qarnstub-testhooks PRIVATE ${QARN_NOCRT_CXX_FLAGS})
target_compile_definitions(qarnstub-testhooks PRIVATE QARN_STUB_TEST_HOOKS)
qarn_add_finished_stub(QarnStub-testhooks qarnstub-testhooks)

add_executable(payload-peer ${PROJECT_SOURCE_DIR}/tests/fixtures/payload/payload-peer.c)
set_target_properties(payload-peer PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/payload-test)
target_compile_definitions(payload-peer PRIVATE UNICODE _UNICODE)
target_link_options(payload-peer PRIVATE -static -municode)
