# The page as a site for any web server (make_site.js): the folder
# build-web/site/ and the same as fraction-calculators-VERSION-web.zip.
# Its icons are drawn from the project's one SVG at build time.
# The icon tools are optional elsewhere (cmake/icon.cmake); the site needs them.
if(NOT RSVG_CONVERT)
    message(FATAL_ERROR "The site's icons need rsvg-convert (Debian: librsvg2-bin)")
endif()
set(site ${PROJECT_BINARY_DIR}/site)
set(site_zip ${PROJECT_BINARY_DIR}/fraction-calculators-${PROJECT_VERSION}-web.zip)
set(icon_svg ${fraction_icon_svg})
set(icons_dir ${CMAKE_CURRENT_BINARY_DIR}/icons)

# The maskable icon is cropped to a shape of each launcher's choosing, so
# it is drawn to the edges, on the page's own background colour.
set(site_icons)
foreach(icon icon-192 icon-512 icon-maskable-512)
    string(REGEX MATCH "[0-9]+$" size ${icon})
    set(background)
    if(icon MATCHES "maskable")
        file(STRINGS ${CMAKE_CURRENT_SOURCE_DIR}/page.css background REGEX "--background:")
        string(REGEX MATCH "#[0-9a-fA-F]+" background "${background}")
        set(background --background-color=${background})
    endif()
    add_custom_command(OUTPUT ${icons_dir}/${icon}.png
        COMMAND ${CMAKE_COMMAND} -E make_directory ${icons_dir}
        COMMAND ${RSVG_CONVERT} --width=${size} --height=${size} ${background}
            --output=${icons_dir}/${icon}.png ${icon_svg}
        DEPENDS ${icon_svg} ${CMAKE_CURRENT_SOURCE_DIR}/page.css
        VERBATIM)
    list(APPEND site_icons ${icons_dir}/${icon}.png)
endforeach()

# Without git and without SOURCE_DATE_EPOCH, the .zip carries the build's time.
set(site_date "${fraction_source_date}")
if(site_date STREQUAL "")
    string(TIMESTAMP site_date "%s" UTC)
endif()
set(site_sources make_site.js content_policy.js zip_folder.js service_worker.js page.css)
list(TRANSFORM site_sources PREPEND ${CMAKE_CURRENT_SOURCE_DIR}/)
add_custom_command(OUTPUT ${site}/index.html ${site_zip}
    COMMAND ${NODE} ${CMAKE_CURRENT_SOURCE_DIR}/make_site.js ${site} ${site_zip}
        ${PROJECT_VERSION} ${site_date} ${page_draft} ${CMAKE_CURRENT_SOURCE_DIR}/page.css
        ${CMAKE_CURRENT_SOURCE_DIR}/service_worker.js ${icon_svg} ${site_icons}
    DEPENDS ${page} ${site_sources} ${icon_svg} ${site_icons}
    COMMENT "Writing the site and its archive"
    VERBATIM)
add_custom_target(web-site ALL DEPENDS ${site}/index.html ${site_zip})
