# What the stand-ins built for Microsoft's binary interface share (Orbiter.exe in host/,
# XRSound.dll in xrsound/): clang for YAWKEEP_HOST_TRIPLE and lld-link, with no C or C++ library
# and no C run-time headers, only the compiler's own freestanding ones; and the import library
# for StandInWorld.dll, through whose plain C functions every call goes on to the world.
#   YAWKEEP_HOST_TRIPLE  i686-pc-windows-msvc for the 32-bit host; x86_64-pc-windows-msvc
#                        builds the same sources for the 64-bit one

if(YAWKEEP_HOST_TRIPLE MATCHES "^i686-")
  set(msvc_dlltool_machine i386)
  set(msvc_link_machine x86)
elseif(YAWKEEP_HOST_TRIPLE MATCHES "^x86_64-")
  set(msvc_dlltool_machine i386:x86-64)
  set(msvc_link_machine x64)
else()
  message(FATAL_ERROR "No stand-ins of Microsoft's binary interface for ${YAWKEEP_HOST_TRIPLE}")
endif()

find_program(CLANG NAMES clang++ clang++-14 REQUIRED)
find_program(LLD_LINK NAMES lld-link lld-link-14 REQUIRED)
find_program(LLVM_DLLTOOL NAMES llvm-dlltool llvm-dlltool-14 REQUIRED)

set(msvc_compile_flags --target=${YAWKEEP_HOST_TRIPLE} -std=c++17 -O2 -ffreestanding -nostdinc++
    -fno-exceptions -fno-rtti -Wall -Wextra -Wpedantic -Werror)

# The import library for StandInWorld.dll, from the world's plain C names, at OUTPUT.
function(add_world_import_library output)
  set(world_def ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/world/world.def)
  add_custom_command(
    OUTPUT ${output}
    COMMAND ${LLVM_DLLTOOL} -m ${msvc_dlltool_machine} -d ${world_def} -l ${output}
    DEPENDS ${world_def}
    COMMENT "Import library for StandInWorld.dll")
endfunction()
