# cpack in the build folder makes a .tar.gz and a Debian package.
set(CPACK_PACKAGE_NAME fraction-calculators)
set(CPACK_PACKAGE_VENDOR "Fraction calculators maintainers")
set(CPACK_PACKAGE_CONTACT "Fraction calculators maintainers <maintainers@example.com>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "console calculators that multiply and divide fractions")
set(CPACK_PACKAGE_DESCRIPTION "Two interactive console programs, fraction-multiplication and
fraction-division, each read two fractions, multiply or divide them, and
show the result as formed and in lowest terms, reduced exactly in IEEE
single precision.")
set(CPACK_RESOURCE_FILE_README ${PROJECT_SOURCE_DIR}/README.md)
set(CPACK_GENERATOR TGZ DEB)
set(CPACK_SOURCE_GENERATOR "")
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION math)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# Dependencies from the programs' own shared libraries (dpkg-shlibdeps).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)

include(CPack)
