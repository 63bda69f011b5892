# The portable build: programs that run on any Linux kernel the C library
# supports, whatever the distribution or its C library. They are linked
# statically and position-independent (-static-pie): no dynamic loader to
# find, no shared library to load, and the address-space randomisation of
# a PIE kept. They ship in a .tar.gz of their own, never in the .deb,
# which holds the dynamic programs as Debian wants them.
option(FRACTION_PORTABLE "Statically linked, position-independent programs and their .tar.gz" OFF)

if(FRACTION_PORTABLE)
    if(WIN32 OR MSVC)
        message(FATAL_ERROR "FRACTION_PORTABLE is for Linux builds")
    endif()
    # -static-pie relocates the program itself at start, so everything in it
    # must be position-independent, with or without the hardening.
    set(CMAKE_POSITION_INDEPENDENT_CODE ON)
endif()

# Links a program as the portable build does. The flag goes among the
# libraries, at the end of the link line: there it comes after the -pie
# that CMake adds for position-independent code, and the last one wins.
function(fraction_link_static_pie target)
    target_link_libraries(${target} PRIVATE -static-pie)
endfunction()
