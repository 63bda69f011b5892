# Compiled and linked as Debian hardens its packages (dpkg-buildflags with
# hardening=+all), for every build of the programs, not just the packages.
include(CheckCXXCompilerFlag)
include(CheckPIESupported)

option(FRACTION_HARDENING "Stack protector, fortified libc calls, PIE, full RELRO" ON)

if(FRACTION_HARDENING AND NOT MSVC AND NOT WIN32)
    set(CMAKE_POSITION_INDEPENDENT_CODE ON)
    check_pie_supported(LANGUAGES CXX)
    add_compile_options(-fstack-protector-strong)
    foreach(flag -fstack-clash-protection -fcf-protection)
        string(MAKE_C_IDENTIFIER "have${flag}" have_flag)
        check_cxx_compiler_flag(${flag} ${have_flag})
        if(${have_flag})
            add_compile_options(${flag})
        endif()
    endforeach()
    # Fortification needs the optimizer; some compilers define it already.
    add_compile_options("$<$<NOT:$<CONFIG:Debug>>:-U_FORTIFY_SOURCE;-D_FORTIFY_SOURCE=2>")
    add_link_options(LINKER:-z,relro LINKER:-z,now)
endif()

if(MINGW)
    # Address-space randomisation with 64-bit entropy and no executable
    # data; symbols stripped, and no link time stamp, so that two builds
    # give the same .exe.
    add_link_options(LINKER:--dynamicbase LINKER:--nxcompat LINKER:--high-entropy-va
        LINKER:--no-insert-timestamp -s)
endif()

# Nothing of the machine's folders in what the compiler writes.
if(NOT MSVC)
    check_cxx_compiler_flag(-ffile-prefix-map=a=b have_file_prefix_map)
    if(have_file_prefix_map)
        add_compile_options(-ffile-prefix-map=${PROJECT_SOURCE_DIR}/=)
    endif()
endif()
