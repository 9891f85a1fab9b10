# Installation and the Debian package. Included from the top-level list once the
# MelodropPC target exists.
#
#   cmake --install BUILD [--prefix DIR]    puts the program and its desktop files
#                                           below DIR (/usr/local by default)
#   cd BUILD && cpack -G DEB                packs the same files below /usr as
#                                           melodroppc_<version>_<arch>.deb
#
# scripts/package.sh builds the program alone for the package, and
# tests/package/check.sh checks what the package holds.

include(GNUInstallDirs)

set(MELODROP_ICON_SIZES 16 24 32 48 64 128 256)

install(TARGETS MelodropPC RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES res/${MELODROP_DESKTOP_FILE_NAME}.desktop
    DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES res/${MELODROP_DESKTOP_FILE_NAME}.metainfo.xml
    DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
foreach(size IN LISTS MELODROP_ICON_SIZES)
    install(FILES res/icons/hicolor/${size}x${size}/apps/${MELODROP_DESKTOP_FILE_NAME}.png
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()
install(FILES res/icons/${MELODROP_DESKTOP_FILE_NAME}.svg
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)

# The package's documentation: the copyright file as it stands, the changelog
# compressed as Debian policy asks (gzip -9n: no name or time stamp inside).
set(MELODROP_DOC_DIR ${CMAKE_INSTALL_DATADIR}/doc/melodroppc)
set(MELODROP_CHANGELOG_GZ ${CMAKE_BINARY_DIR}/doc/changelog.gz)
add_custom_command(OUTPUT ${MELODROP_CHANGELOG_GZ}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/doc
    COMMAND sh -c "gzip -9nc \"$1\" > \"$2\"" sh ${CMAKE_SOURCE_DIR}/res/doc/changelog ${MELODROP_CHANGELOG_GZ}
    DEPENDS ${CMAKE_SOURCE_DIR}/res/doc/changelog
    VERBATIM)
add_custom_target(melodrop_changelog ALL DEPENDS ${MELODROP_CHANGELOG_GZ})
install(FILES res/doc/copyright ${MELODROP_CHANGELOG_GZ} DESTINATION ${MELODROP_DOC_DIR})

set(MELODROP_PACKAGE_MAINTAINER "MelodropPC developers <dev@melodroppc.de>" CACHE STRING
    "The Maintainer field of the Debian package (\"Name <address>\")")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME melodroppc)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT ${MELODROP_PACKAGE_MAINTAINER})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Keeps an iTunes playlist up to date on an MP3 player")
# CPack keeps these line breaks in the control file's extended description.
set(CPACK_PACKAGE_DESCRIPTION [[
MelodropPC keeps one folder of a portable MP3 player in step with one
playlist of an iTunes library. It reads the library's XML export, copies
the playlist's tracks that the player lacks, and deletes the files that
an earlier sync put there and that have left the playlist.
Its window is German.]])
# The program's own files only; no archive of the source tree.
set(CPACK_SOURCE_GENERATOR "")
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_PACKAGE_NAME melodroppc)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# Depends comes from dpkg-shlibdeps: the libraries the binary really links.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Qt's own German texts (the file dialog's); the program runs without them, in English there.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS qt6-translations-l10n)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

include(CPack)
