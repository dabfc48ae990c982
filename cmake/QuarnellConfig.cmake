# The Quarnell installer builder for other CMake projects:
#   find_package(Quarnell 1.0 REQUIRED)
#   quarnell_add_installer(setup OUTPUT ${CMAKE_BINARY_DIR}/setup.exe VERSION 1.2.3.4
#     CERT publisher.der PACKAGES any:product.msi)
# (the options: QuarnellInstaller.cmake beside this file). The package is relocatable: the
# builder and the finished stub are found from this file's place. QUARNELL_PYTHON may name the
# Python 3 that runs the builder; otherwise CMake's FindPython3 looks for one.
get_filename_component(_quarnell_prefix "${CMAKE_CURRENT_LIST_DIR}/../../.." ABSOLUTE)
set(QUARNELL_BUILDER ${_quarnell_prefix}/share/quarnell/qarn-build.py)
set(QUARNELL_STUB ${_quarnell_prefix}/share/quarnell/qarn_build/QarnStub.exe)
unset(_quarnell_prefix)
if(NOT QUARNELL_PYTHON)
  find_package(Python3 3.8 COMPONENTS Interpreter QUIET)
  if(NOT Python3_Interpreter_FOUND)
    set(Quarnell_FOUND FALSE)
    set(Quarnell_NOT_FOUND_MESSAGE "the Quarnell builder needs Python 3.8 or later; name one in QUARNELL_PYTHON")
    return()
  endif()
  set(QUARNELL_PYTHON ${Python3_EXECUTABLE})
endif()
include(${CMAKE_CURRENT_LIST_DIR}/QuarnellInstaller.cmake)
