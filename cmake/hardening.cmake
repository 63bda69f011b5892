# Compiled and linked as Debian hardens its packages (dpkg-buildflags with
# hardening=+all), for every Linux build with FRACTION_HARDENING on, not
# just the packages. The sanitizer, fuzz and web presets turn it off. The
# Windows programs' protections are in cmake/windows.cmake.
include(CheckCXXCompilerFlag)
include(CheckPIESupported)

option(FRACTION_HARDENING "Stack protector, fortified libc calls, PIE, full RELRO" ON)

if(FRACTION_HARDENING AND NOT MSVC AND NOT WIN32)
    set(CMAKE_POSITION_INDEPENDENT_CODE ON)
    check_pie_supported(LANGUAGES CXX)
    add_compile_options(-fstack-protector-strong)
    # Beyond what Debian 12's dpkg-buildflags gives every architecture, as
    # later Debian releases do: probes against stack clashes, and branch
    # protection where the hardware has it, CET on x86 and BTI with
    # pointer authentication on arm64. The other targets have no such
    # instructions in g++ 12, so they get none.
    set(fraction_extra_hardening -fstack-clash-protection)
    if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64|amd64|i[3-6]86)$")
        list(APPEND fraction_extra_hardening -fcf-protection)
    elseif(CMAKE_SYSTEM_PROCESSOR MATCHES "^(aarch64|arm64|ARM64)$")
        list(APPEND fraction_extra_hardening -mbranch-protection=standard)
    endif()
    set(applied -fstack-protector-strong)
    foreach(flag ${fraction_extra_hardening})
        string(MAKE_C_IDENTIFIER "have${flag}" have_flag)
        check_cxx_compiler_flag(${flag} ${have_flag})
        if(${have_flag})
            add_compile_options(${flag})
            list(APPEND applied ${flag})
        elseif(CMAKE_SYSTEM_NAME STREQUAL "Linux")
            # A Linux build promises these; it does not quietly go without.
            message(FATAL_ERROR "hardening: ${CMAKE_CXX_COMPILER} refuses ${flag} for "
                "${CMAKE_SYSTEM_PROCESSOR}; configure with FRACTION_HARDENING=OFF to build without")
        else()
            message(STATUS "hardening: ${flag} not available for ${CMAKE_SYSTEM_NAME}")
        endif()
    endforeach()
    list(JOIN applied " " applied)
    message(STATUS "hardening for ${CMAKE_SYSTEM_PROCESSOR}: ${applied} -D_FORTIFY_SOURCE=2, "
        "PIE, -z relro -z now")
    # Fortification needs the optimizer; some compilers define it already.
    add_compile_options("$<$<NOT:$<CONFIG:Debug>>:-U_FORTIFY_SOURCE;-D_FORTIFY_SOURCE=2>")
    add_link_options(LINKER:-z,relro LINKER:-z,now)
endif()
