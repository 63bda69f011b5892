# cpack in the build folder makes the Debian package of the target's
# architecture, or the portable build's .tar.gz, or on Windows the .zip.
# One naming scheme: fraction-calculators_VERSION_DEBARCH.deb as Debian
# names its packages, fraction-calculators-VERSION-SYSTEM-MACHINE for each
# archive. Two builds of the same commit give the same packages, byte for
# byte: every time stamp in them is the commit's.
set(CPACK_PACKAGE_NAME fraction-calculators)
set(CPACK_PACKAGE_VENDOR "Fraction calculators maintainers")
set(CPACK_PACKAGE_CONTACT "Fraction calculators maintainers <maintainers@example.com>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "console calculators that multiply and divide fractions")
set(CPACK_PACKAGE_DESCRIPTION "Two interactive console programs, fraction-multiplication and
fraction-division, each read two fractions, multiply or divide them, and
show the result as formed and in lowest terms, reduced exactly in IEEE
single precision.")
set(CPACK_RESOURCE_FILE_README ${PROJECT_SOURCE_DIR}/README.md)
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_SOURCE_GENERATOR "")
set(CPACK_STRIP_FILES ON)
if(WIN32)
    set(CPACK_GENERATOR ZIP)
    set(CPACK_PACKAGE_FILE_NAME ${CPACK_PACKAGE_NAME}-${PROJECT_VERSION}-windows-${CMAKE_SYSTEM_PROCESSOR})
elseif(FRACTION_PORTABLE)
    # Named for the machine it runs on, as the kernel tells it (uname -m).
    set(CPACK_GENERATOR TGZ)
    set(CPACK_PACKAGE_FILE_NAME
        ${CPACK_PACKAGE_NAME}-${PROJECT_VERSION}-linux-${CMAKE_SYSTEM_PROCESSOR})
elseif(CMAKE_CROSSCOMPILING)
    # A cross build makes the .deb only where the toolchain says which
    # Debian architecture it builds for: dpkg would name the build
    # machine's.
    if(FRACTION_DEB_ARCH)
        set(CPACK_GENERATOR DEB)
        set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE ${FRACTION_DEB_ARCH})
    else()
        set(CPACK_GENERATOR "")
        if(CMAKE_SYSTEM_NAME STREQUAL "Linux")
            message(STATUS "No packages: the toolchain sets no FRACTION_DEB_ARCH")
        endif()
    endif()
else()
    # The dynamic programs go in the .deb alone: an archive of programs
    # for anywhere is the portable build's.
    set(CPACK_GENERATOR DEB)
endif()

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION math)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# Dependencies from the programs' own shared libraries (dpkg-shlibdeps),
# looked up in the target's C library: in a cross build that is the
# foreign architecture's libc6 (dpkg --add-architecture), whose symbols
# file dpkg-shlibdeps reads as on that architecture itself.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Directories as Debian has them, whatever the umask of the build.
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

# The packages' date, from cmake/reproducible.cmake.
set(CPACK_FRACTION_SOURCE_DATE "${fraction_source_date}")
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_SOURCE_DIR}/cmake/cpack_per_package.cmake)
set(CPACK_PRE_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/cpack_staged_files.cmake)
if(NOT WIN32)
    set(CPACK_FRACTION_OBJCOPY "${CMAKE_OBJCOPY}")
endif()

include(CPack)
