# Cross toolchain: Debian's i686-w64-mingw32, posix thread model (GoogleTest needs std::mutex;
# the product links no thread library either way).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR i686)
set(QARN_MINGW_PREFIX i686-w64-mingw32)
set(CMAKE_C_COMPILER   ${QARN_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${QARN_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER  ${QARN_MINGW_PREFIX}-windres)
set(CMAKE_OBJDUMP      ${QARN_MINGW_PREFIX}-objdump)
set(CMAKE_FIND_ROOT_PATH /usr/${QARN_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
