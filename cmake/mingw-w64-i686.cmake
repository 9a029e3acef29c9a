# Debian's MinGW-w64 cross compiler for 32-bit Windows: Orbiter 2010, 2016 and 2024 x86.
set(CMAKE_SYSTEM_PROCESSOR i686)
set(mingw_triple i686-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64.cmake)
