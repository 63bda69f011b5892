# The page as a site for any web server (make_site.js): the folder
# build-web/site/ and the same as fraction-calculators-VERSION-web.zip.
# Its icons are drawn from the project's one SVG at build time.
# The icon tools are optional elsewhere (cmake/icon.cmake); the site needs them.
if(NOT RSVG_CONVERT)
    message(FATAL_ERROR "The site's icons need rsvg-convert (Debian: librsvg2-bin)")
endif()
set(site ${PROJECT_BINARY_DIR}/site)
set(site_zip ${PROJECT_BINARY_DIR}/fraction-calculators-${PROJECT_VERSION}-web.zip)
# The page's own background colour, read once: the site's theme, and what
# the maskable icon is drawn on. That icon is cropped to a shape of each
# launcher's choosing, so it is drawn to the edges.
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/page.css)
file(STRINGS ${CMAKE_CURRENT_SOURCE_DIR}/page.css background REGEX "^[ \t]*--background:")
string(REGEX MATCH "#[0-9a-fA-F]+" page_background "${background}")
if(NOT page_background)
    message(FATAL_ERROR "web/page.css names no --background colour")
endif()
fraction_icon_png(192 icon_192)
fraction_icon_png(512 icon_512)
fraction_icon_png(512 icon_maskable_512 BACKGROUND ${page_background})
# Each as the site names it.
set(site_icons 192=${icon_192} 512=${icon_512} maskable-512=${icon_maskable_512})

# Without git and without SOURCE_DATE_EPOCH, the .zip carries the build's time.
set(site_date "${fraction_source_date}")
if(site_date STREQUAL "")
    string(TIMESTAMP site_date "%s" UTC)
endif()
set(site_sources make_site.js content_policy.js zip_folder.js service_worker.js)
list(TRANSFORM site_sources PREPEND ${CMAKE_CURRENT_SOURCE_DIR}/)
add_custom_command(OUTPUT ${site}/index.html ${site_zip}
    COMMAND ${NODE} ${CMAKE_CURRENT_SOURCE_DIR}/make_site.js ${site} ${site_zip}
        ${PROJECT_VERSION} ${site_date} ${page_draft} ${page_background}
        ${CMAKE_CURRENT_SOURCE_DIR}/service_worker.js ${fraction_icon_svg} ${site_icons}
    DEPENDS ${page} ${site_sources} ${fraction_icon_svg} ${icon_192} ${icon_512} ${icon_maskable_512}
    COMMENT "Writing the site and its archive"
    VERBATIM)
add_custom_target(web-site ALL DEPENDS ${site}/index.html ${site_zip})
