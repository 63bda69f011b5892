# The Windows build's own settings, cross-compiled with mingw-w64: programs
# that run on their own and behave as on every other platform.
if(NOT MINGW)
    return()
endif()

# The C99 printf and scanf, not the old runtime's: "1e+10", "inf" and
# "nan" read and write the same as everywhere else.
add_compile_definitions(__USE_MINGW_ANSI_STDIO=1)

# The .exe files run on their own, with no runtime DLLs beside them.
add_link_options(-static)

# Address-space randomisation with 64-bit entropy and no executable data,
# and symbols stripped. (The Linux hardening is cmake/hardening.cmake's;
# the link without a time stamp is in cmake/reproducible.cmake.)
add_link_options(LINKER:--dynamicbase LINKER:--nxcompat LINKER:--high-entropy-va -s)
