# 64-bit Windows (hosts that load 64-bit plug-ins).
set(MINGW_ARCH x86_64)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-common.cmake)
