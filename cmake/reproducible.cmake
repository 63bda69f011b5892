# Two builds of the same commit, in any two folders, give the same programs
# and the same packages, byte for byte: nothing of the machine's folders
# or of the time of the build goes into them.
include(CheckCXXCompilerFlag)

# Source paths as the repository names them, not as this machine has them.
if(NOT MSVC)
    check_cxx_compiler_flag(-ffile-prefix-map=a=b have_file_prefix_map)
    if(have_file_prefix_map)
        add_compile_options(-ffile-prefix-map=${PROJECT_SOURCE_DIR}/=)
    endif()
endif()

# A Windows linker writes the time of the link into each .exe.
if(MINGW)
    add_link_options(LINKER:--no-insert-timestamp)
endif()

# The packages' date: SOURCE_DATE_EPOCH where the builder sets it, else the
# last commit's, else none (then the packages carry the build's time).
# cmake/packaging.cmake hands it to cpack.
set(fraction_source_date "$ENV{SOURCE_DATE_EPOCH}")
if(fraction_source_date STREQUAL "")
    find_package(Git QUIET)
    if(GIT_FOUND)
        execute_process(COMMAND ${GIT_EXECUTABLE} log -1 --format=%ct
            WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
            OUTPUT_VARIABLE fraction_source_date OUTPUT_STRIP_TRAILING_WHITESPACE
            ERROR_QUIET RESULT_VARIABLE git_failed)
        if(git_failed)
            set(fraction_source_date "")
        endif()
    endif()
endif()
