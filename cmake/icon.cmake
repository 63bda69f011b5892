# The programs' icon has one source, packaging/icon/fraction-calculators.svg;
# every bitmap of it is drawn from that at build time with rsvg-convert
# (Debian: librsvg2-bin), which writes the same bytes on every run.
set(fraction_icon_svg ${PROJECT_SOURCE_DIR}/packaging/icon/fraction-calculators.svg)
# The sizes desktops look up in the hicolor theme, and that Windows picks
# from an .ico, from the smallest menu entry to a large Explorer view.
set(fraction_icon_sizes 16 24 32 48 64 128 256)
find_program(RSVG_CONVERT rsvg-convert)

# Sets OUT to the PNG of the icon at SIZE x SIZE pixels, made in this
# directory's build folder by a custom command, or to "" without
# rsvg-convert. With BACKGROUND (a colour, #rrggbb), the drawing is put on
# that colour, edge to edge, for a launcher that crops its icons to a
# shape of its own choosing.
function(fraction_icon_png size out)
    cmake_parse_arguments(PARSE_ARGV 2 icon "" "BACKGROUND" "")
    if(NOT RSVG_CONVERT)
        set(${out} "" PARENT_SCOPE)
        return()
    endif()
    set(folder ${CMAKE_CURRENT_BINARY_DIR}/icon/${size}x${size})
    set(background "")
    set(drawn "the ${size}x${size} icon")
    if(icon_BACKGROUND)
        string(REPLACE "#" "" colour ${icon_BACKGROUND})
        string(APPEND folder -on-${colour})
        set(background --background-color=${icon_BACKGROUND})
        string(APPEND drawn " on ${icon_BACKGROUND}")
    endif()
    set(png ${folder}/fraction-calculators.png)
    add_custom_command(OUTPUT ${png}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${folder}
        COMMAND ${RSVG_CONVERT} --width=${size} --height=${size} ${background} --output=${png} ${fraction_icon_svg}
        DEPENDS ${fraction_icon_svg}
        COMMENT "Drawing ${drawn}"
        VERBATIM)
    set(${out} ${png} PARENT_SCOPE)
endfunction()
