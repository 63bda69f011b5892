# Read by cpack for each package: the DEB generator takes its time stamps
# from SOURCE_DATE_EPOCH.
if(NOT CPACK_FRACTION_SOURCE_DATE STREQUAL "")
    set(ENV{SOURCE_DATE_EPOCH} "${CPACK_FRACTION_SOURCE_DATE}")
endif()
