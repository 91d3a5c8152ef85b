# 32-bit Windows (BVE 4 and 5, openBVE).
set(MINGW_ARCH i686)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-common.cmake)
