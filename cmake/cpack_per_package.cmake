# Read by cpack for each package: the DEB generator takes its time stamps
# from SOURCE_DATE_EPOCH.
if(NOT CPACK_FRACTION_SOURCE_DATE STREQUAL "")
    set(ENV{SOURCE_DATE_EPOCH} "${CPACK_FRACTION_SOURCE_DATE}")
endif()
# dpkg-shlibdeps searches the libraries of the architecture it is told.
if(CPACK_GENERATOR STREQUAL "DEB" AND CPACK_DEBIAN_PACKAGE_ARCHITECTURE)
    set(ENV{DEB_HOST_ARCH} "${CPACK_DEBIAN_PACKAGE_ARCHITECTURE}")
endif()
