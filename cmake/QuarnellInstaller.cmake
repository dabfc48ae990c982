# quarnell_add_installer(): a Quarnell installer as a build target, made by the builder
# (tools/qarn-build) from the finished stub. Used by this project (cmake/Builder.cmake) and by
# other projects through the installed package config (find_package(Quarnell)). Whoever
# includes this file sets
#   QUARNELL_PYTHON   the Python 3 that runs the builder
#   QUARNELL_BUILDER  the builder script, qarn-build.py
#   QUARNELL_STUB     the stub installers are made from, QarnStub.exe
# and may set QUARNELL_STUB_TARGET, the target that builds that stub.
#
# quarnell_add_installer(<target> OUTPUT <setup.exe> VERSION <a.b.c.d>
#     PACKAGES <any|x86|x64>:<file>[:<name>] ...
#     [PRODUCT <name>] [COMPANY <name>] [COPYRIGHT <text>] [DESCRIPTION <text>] [ICON <file.ico>]
#     [CERT <publisher.der>] [STUB <QarnStub.exe>]
#     [SIGN_CERT <pem> SIGN_KEY <pem> | SIGN_PKCS12 <p12>] [SIGN_PASSWORD_FILE <file>]
#     [TIMESTAMP_URLS <url> ...] [SIGN_COMMAND "<command with {file}>"])
# Each keyword is the builder's option of the same name. A signed installer carries the signing
# certificate for "TrustedPublisher" unless CERT is given. Without SIGN_PASSWORD_FILE the
# password comes from QARN_SIGN_PASSWORD in the environment of the build.
function(quarnell_add_installer target)
  # The options that name an input file, and those that pass on as the builder's option.
  set(files ICON CERT SIGN_CERT SIGN_KEY SIGN_PKCS12 SIGN_PASSWORD_FILE)
  set(flags VERSION PRODUCT COMPANY COPYRIGHT DESCRIPTION SIGN_COMMAND ${files})
  cmake_parse_arguments(PARSE_ARGV 1 QI "" "OUTPUT;STUB;${flags}" "PACKAGES;TIMESTAMP_URLS")
  if(NOT QI_OUTPUT OR NOT QI_VERSION OR NOT QI_PACKAGES)
    message(FATAL_ERROR "quarnell_add_installer(${target}): OUTPUT, VERSION and PACKAGES are needed")
  endif()
  if(NOT QI_STUB)
    set(QI_STUB ${QUARNELL_STUB})
  endif()
  # The builder runs in the binary directory; a relative input names a file of the calling
  # source directory, as in CMake's own commands (a generator expression is left to CMake).
  foreach(option STUB ${files})
    if(DEFINED QI_${option} AND NOT QI_${option} MATCHES "^\\$<")
      get_filename_component(QI_${option} "${QI_${option}}" ABSOLUTE)
    endif()
  endforeach()
  set(cmd ${QUARNELL_PYTHON} ${QUARNELL_BUILDER} --stub ${QI_STUB} --output ${QI_OUTPUT})
  set(deps ${QUARNELL_BUILDER} ${QI_STUB})
  if(QUARNELL_STUB_TARGET)
    list(APPEND deps ${QUARNELL_STUB_TARGET})
  endif()
  # Every value option becomes --<lower-case name with dashes>; the files among them are
  # dependencies of the installer.
  foreach(option IN LISTS flags)
    if(DEFINED QI_${option})
      string(TOLOWER ${option} flag)
      string(REPLACE "_" "-" flag ${flag})
      list(APPEND cmd --${flag} ${QI_${option}})
      # list(FIND), not IN_LIST: the caller's policies may predate it.
      list(FIND files ${option} file_index)
      if(file_index GREATER -1)
        list(APPEND deps ${QI_${option}})
      endif()
    endif()
  endforeach()
  foreach(url IN LISTS QI_TIMESTAMP_URLS)
    list(APPEND cmd --timestamp-url ${url})
  endforeach()
  foreach(package IN LISTS QI_PACKAGES)
    # ARCH:FILE[:NAME]; FILE may start with a drive (C:/...), so only a last colon with no
    # separator after it ends the file.
    string(FIND "${package}" ":" colon)
    if(colon LESS 0)
      list(APPEND cmd --package ${package})  # the builder says what is wrong with it
      continue()
    endif()
    string(SUBSTRING "${package}" 0 ${colon} arch)
    math(EXPR colon "${colon} + 1")
    string(SUBSTRING "${package}" ${colon} -1 file)
    set(name "")
    if(file MATCHES "^(.+):([^:/\\\\]*)$")
      set(head ${CMAKE_MATCH_1})
      set(tail ${CMAKE_MATCH_2})
      if(NOT head MATCHES "^[A-Za-z]$")
        set(file ${head})
        set(name ":${tail}")
      endif()
    endif()
    if(NOT file STREQUAL "" AND NOT file MATCHES "^\\$<")
      get_filename_component(file "${file}" ABSOLUTE)
    endif()
    list(APPEND cmd --package ${arch}:${file}${name})
    list(APPEND deps ${file})
  endforeach()
  add_custom_command(OUTPUT ${QI_OUTPUT} COMMAND ${cmd} DEPENDS ${deps}
    COMMENT "Building installer ${QI_OUTPUT}" VERBATIM)
  add_custom_target(${target} ALL DEPENDS ${QI_OUTPUT})
endfunction()
