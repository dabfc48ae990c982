# The installer builder: the kit it links against (the stub archives and the link line), a
# test publisher certificate, and qarn_add_installer() for projects that build with CMake.
# Every Python step of the build and the tests runs ${QARN_PYTHON3}; the system's comes first.
find_program(QARN_PYTHON3 NAMES python3 PATHS /usr/bin NO_DEFAULT_PATH)
find_program(QARN_PYTHON3 NAMES python3 REQUIRED)
set(QARN_BUILDER ${PROJECT_SOURCE_DIR}/tools/qarn-build/qarn-build.py)
set(QARN_KIT_FILE ${CMAKE_BINARY_DIR}/qarn-kit.json)

# qarn_write_kit(<kit file> <stub library target>): the kit the builder links an installer from,
# the stub's archives and its link line. The product's kit and the test build's differ only in
# the stub library.
function(qarn_write_kit kit_file stub_target)
  set(cxxflags -Os ${QARN_NOCRT_CXX_FLAGS})
  set(ldflags ${QARN_STUB_LINK_OPTIONS})
  set(layouts ${QARN_STUB_LAYOUTS})
  foreach(flags cxxflags ldflags layouts)
    list(TRANSFORM ${flags} PREPEND "\"")
    list(TRANSFORM ${flags} APPEND "\"")
    list(JOIN ${flags} ", " ${flags})
  endforeach()
  file(GENERATE OUTPUT ${kit_file} CONTENT "{
  \"cxx\": \"${CMAKE_CXX_COMPILER}\",
  \"windres\": \"${QARN_WINDRES}\",
  \"cxxflags\": [${cxxflags}],
  \"includes\": [\"${PROJECT_SOURCE_DIR}/Runtime/include\", \"${PROJECT_SOURCE_DIR}/Installer/include\"],
  \"manifest\": \"${QARN_APP_MANIFEST}\",
  \"stub_archive\": \"$<TARGET_FILE:${stub_target}>\",
  \"archives\": [\"$<TARGET_FILE:qarnnocrt>\", \"$<TARGET_FILE:qarnrt>\"],
  \"ldflags\": [${ldflags}],
  \"layouts\": [${layouts}],
  \"libs\": [\"kernel32\", \"ntdll\", \"gcc\"]
}
")
endfunction()
qarn_write_kit(${QARN_KIT_FILE} qarnstub)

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

# qarn_add_installer(<target> OUTPUT <exe> [CERT <der>] VERSION <a.b.c.d>
#                    PACKAGE <any|x86|x64> <file> [AS <name>] [PACKAGE ...] [PRODUCT <name>]
#                    [SIGN_CERT <pem> SIGN_KEY <pem> | SIGN_PKCS12 <p12>] [SIGN_PASSWORD_FILE <file>]
#                    [TIMESTAMP_URL <url>])
# A signed installer embeds the signing certificate for "TrustedPublisher" unless CERT is given.
# Without SIGN_PASSWORD_FILE the password comes from QARN_SIGN_PASSWORD when the build runs.
function(qarn_add_installer target)
  set(args ${ARGN})
  set(signing_options SIGN_CERT SIGN_KEY SIGN_PKCS12 SIGN_PASSWORD_FILE TIMESTAMP_URL)
  cmake_parse_arguments(PARSE_ARGV 1 QI "" "OUTPUT;CERT;VERSION;PRODUCT;${signing_options}" "")
  set(cmd ${QARN_PYTHON3} ${QARN_BUILDER} --kit ${QARN_KIT_FILE} --output ${QI_OUTPUT} --version ${QI_VERSION})
  set(deps ${QARN_BUILDER} ${QARN_STUB_LINKER_FILES})
  if(QI_CERT)
    list(APPEND cmd --cert ${QI_CERT})
    list(APPEND deps ${QI_CERT})
  endif()
  if(QI_PRODUCT)
    list(APPEND cmd --product ${QI_PRODUCT})
  endif()
  foreach(option ${signing_options})
    if(QI_${option})
      string(TOLOWER ${option} flag)
      string(REPLACE "_" "-" flag ${flag})
      list(APPEND cmd --${flag} ${QI_${option}})
      if(NOT option STREQUAL "TIMESTAMP_URL")
        list(APPEND deps ${QI_${option}})
      endif()
    endif()
  endforeach()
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
    DEPENDS ${deps} ${QARN_APP_MANIFEST} qarnstub qarnnocrt qarnrt
    COMMENT "Building installer ${QI_OUTPUT}" VERBATIM)
  add_custom_target(${target} ALL DEPENDS ${QI_OUTPUT})
endfunction()

# The builder's tests, the stub's test build and the sample installer belong to the Linux
# build with its Wine test bed; a MinGW build on Windows makes the stub and the kit only.
if(CMAKE_CROSSCOMPILING)
  include(cmake/StubTestBuild.cmake)
  include(cmake/Sample.cmake)
  add_test(NAME tools.qarn-build COMMAND ${QARN_PYTHON3} ${PROJECT_SOURCE_DIR}/tests/tools/test_qarn_build.py)
  set_tests_properties(tools.qarn-build PROPERTIES ENVIRONMENT
    "QARN_BUILDER=${QARN_BUILDER};QARN_KIT=${QARN_KIT_FILE};QARN_TEST_CERT=${QARN_TEST_CERT};QARN_TEST_CERT_PEM=${QARN_TEST_CERT_PEM};QARN_TEST_KEY=${QARN_TEST_KEY};QARN_OBJDUMP=${QARN_OBJDUMP};QARN_SAMPLE_INSTALLER=${QARN_SAMPLE_INSTALLER}")
endif()
