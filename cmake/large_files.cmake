# On 32-bit Linux targets (i386, armhf) the C library's file calls take
# 32-bit offsets unless told otherwise, and fail on files past 2 GiB. The
# programs are built with 64-bit offsets there, as Debian's lfs build
# feature builds its packages; 64-bit targets have them already.
if(CMAKE_SYSTEM_NAME STREQUAL "Linux" AND CMAKE_SIZEOF_VOID_P EQUAL 4)
    add_compile_definitions(_LARGEFILE_SOURCE _FILE_OFFSET_BITS=64)
    message(STATUS "large files: -D_LARGEFILE_SOURCE -D_FILE_OFFSET_BITS=64")
endif()
