# The Debian package (cpack -G DEB): the program, its manual page compressed as Debian does,
# the copyright file and the changelog; dependencies computed from the executable.

# Debian compresses manual pages and changelogs with gzip -9n: no name or time stamp in the
# file, so the same input gives the same bytes.
find_program(VARNOSK_GZIP gzip REQUIRED)
set(varnosk_man_page_gz ${CMAKE_CURRENT_BINARY_DIR}/doc/varnosk.1.gz)
set(varnosk_changelog_gz ${CMAKE_CURRENT_BINARY_DIR}/doc/changelog.gz)
add_custom_command(OUTPUT ${varnosk_man_page_gz}
                   COMMAND ${VARNOSK_GZIP} -9n -c ${CMAKE_CURRENT_BINARY_DIR}/doc/varnosk.1
                           > ${varnosk_man_page_gz}
                   DEPENDS ${CMAKE_CURRENT_BINARY_DIR}/doc/varnosk.1
                   COMMENT "Compressing the manual page")
add_custom_command(OUTPUT ${varnosk_changelog_gz}
                   COMMAND ${VARNOSK_GZIP} -9n -c ${CMAKE_CURRENT_SOURCE_DIR}/packaging/debian/changelog
                           > ${varnosk_changelog_gz}
                   DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/packaging/debian/changelog
                   COMMENT "Compressing the changelog")
add_custom_target(varnosk_documents ALL DEPENDS ${varnosk_man_page_gz} ${varnosk_changelog_gz})

# The compilers' version notes (.comment) are of no use in the installed program; Debian's own
# packaging tools drop them too.
if(CMAKE_OBJCOPY)
  install(CODE "execute_process(COMMAND \"${CMAKE_OBJCOPY}\" --remove-section=.comment
                \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/varnosk\")")
endif()
install(FILES ${varnosk_man_page_gz} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES packaging/debian/copyright ${varnosk_changelog_gz}
        DESTINATION ${CMAKE_INSTALL_DOCDIR})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME varnosk)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The varnosk developers")
set(CPACK_PACKAGE_CONTACT "varnosk developers <maintainers@users.noreply.c-seed-974e8f6f.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "calculator for naked-eye astronomy on a text console")
set(CPACK_RESOURCE_FILE_LICENSE ${CMAKE_CURRENT_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# A cross build's package is of the target's Debian architecture (the toolchain file names it);
# dpkg-shlibdeps reads the architecture from the executable and takes the dependencies from the
# shlibs and symbols files of the target's multiarch libraries (libc6:arm64, libmpfr6:arm64).
if(varnosk_debian_architecture)
  set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE ${varnosk_debian_architecture})
endif()
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The line editor's libedit, loaded at run time, is optional and only recommended.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libedit2")
# The description below the summary; CPack indents its lines and marks the empty one.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "varnosk asks for the local clock time, the time zone, the date and the
observer's longitude, and prints universal time, the Julian day, the days
since the 1990 epoch and the Greenwich and local sidereal times. It then gives
the right ascension and declination of a planet (mercury to saturn, from mean
orbital elements) or takes a typed position, and prints its altitude and
azimuth for the observer's latitude.

Every number is a 32-bit float computed by a fixed model of extended-precision
steps, so the same answers always print the same digits. Answers may be typed
at a terminal, with colours, or given on standard input by a script.")
include(CPack)
