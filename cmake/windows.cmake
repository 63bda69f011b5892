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

# Each .exe carries its icon and a version resource, compiled by windres.
enable_language(RC)
# The icon: the drawing's bitmaps in one .ico, the largest kept as the PNG
# it is, as Windows reads it since Vista.
find_program(ICOTOOL icotool)
if(RSVG_CONVERT AND ICOTOOL)
    set(windows_icon_pngs "")
    set(windows_icon_arguments "")
    foreach(size IN LISTS fraction_icon_sizes)
        fraction_icon_png(${size} png)
        list(APPEND windows_icon_pngs ${png})
        if(size EQUAL 256)
            list(APPEND windows_icon_arguments --raw=${png})
        else()
            list(APPEND windows_icon_arguments ${png})
        endif()
    endforeach()
    set(fraction_windows_icon ${PROJECT_BINARY_DIR}/fraction-calculators.ico)
    add_custom_command(OUTPUT ${fraction_windows_icon}
        COMMAND ${ICOTOOL} --create --output=${fraction_windows_icon} ${windows_icon_arguments}
        DEPENDS ${windows_icon_pngs}
        COMMENT "Making the programs' .ico")
    add_custom_target(windows-icon DEPENDS ${fraction_windows_icon})
else()
    message(STATUS "No icon in the .exe files without rsvg-convert (librsvg2-bin) and icotool (icoutils)")
endif()

# Gives PROGRAM its resources: the icon, and the version with the
# description of its desktop entry and the copyright line of the licence.
function(fraction_windows_resources program)
    file(STRINGS ${PROJECT_SOURCE_DIR}/packaging/${program}.desktop rc_description REGEX "^Comment=")
    string(REPLACE "Comment=" "" rc_description "${rc_description}")
    file(STRINGS ${PROJECT_SOURCE_DIR}/LICENSE rc_copyright REGEX "^Copyright ")
    set(rc_icon "")
    if(fraction_windows_icon)
        set(rc_icon "1 ICON \"${fraction_windows_icon}\"")
    endif()
    set(rc ${CMAKE_CURRENT_BINARY_DIR}/${program}.rc)
    configure_file(${PROJECT_SOURCE_DIR}/packaging/windows_resources.rc.in ${rc} @ONLY)
    target_sources(${program} PRIVATE ${rc})
    if(fraction_windows_icon)
        set_source_files_properties(${rc} PROPERTIES OBJECT_DEPENDS ${fraction_windows_icon})
        add_dependencies(${program} windows-icon)
    endif()
endfunction()
