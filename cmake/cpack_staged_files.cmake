# Run by cpack on the staged files of each package before it packs them.

# The compiler's name and version (.comment) is of no use to anyone who
# runs the programs, and Debian's packages leave it out.
if(CPACK_FRACTION_OBJCOPY)
    foreach(program fraction-multiplication fraction-division)
        file(GLOB_RECURSE staged_program "${CPACK_TEMPORARY_DIRECTORY}/${program}")
        foreach(path IN LISTS staged_program)
            execute_process(COMMAND ${CPACK_FRACTION_OBJCOPY} --remove-section=.comment "${path}"
                COMMAND_ERROR_IS_FATAL ANY)
        endforeach()
    endforeach()
endif()

# The .deb carries the licence as its copyright file, and Debian wants it
# there alone.
if(CPACK_GENERATOR STREQUAL "DEB")
    file(GLOB_RECURSE licence "${CPACK_TEMPORARY_DIRECTORY}/LICENSE")
    if(licence)
        file(REMOVE ${licence})
    endif()
endif()

# The archive generators take each entry's time from its file, so every
# file and folder gets the source date.
if(NOT CPACK_FRACTION_SOURCE_DATE STREQUAL "")
    find_program(TOUCH touch)
    if(TOUCH)
        file(GLOB_RECURSE staged LIST_DIRECTORIES true "${CPACK_TEMPORARY_DIRECTORY}/*")
        foreach(path IN LISTS staged ITEMS "${CPACK_TEMPORARY_DIRECTORY}")
            execute_process(COMMAND ${TOUCH} -h -d "@${CPACK_FRACTION_SOURCE_DATE}" "${path}")
        endforeach()
    endif()
endif()
