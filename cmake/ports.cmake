# Each Linux architecture's whole workflow (its cross build, then its tests
# under qemu-user) as one test of this native build, so that ctest runs them
# side by side, each in its own build-linux-<arch> folder. Those labelled
# ci are the ones CI runs (step by step, its console tests apart): i386
# for x87, arm64, and s390x for a big-endian machine.
set(fraction_port_architectures i386 armhf arm64 s390x ppc64el riscv64)
set(fraction_ci_architectures i386 arm64 s390x)

enable_testing()
foreach(arch IN LISTS fraction_port_architectures)
    add_test(NAME port.${arch}
        COMMAND ${CMAKE_COMMAND} --workflow --preset linux-${arch}
        WORKING_DIRECTORY ${PROJECT_SOURCE_DIR})
    set(labels port)
    if(arch IN_LIST fraction_ci_architectures)
        list(APPEND labels ci)
    endif()
    set_tests_properties(port.${arch} PROPERTIES LABELS "${labels}")
endforeach()
