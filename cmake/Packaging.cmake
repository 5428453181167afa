# The Debian package, built by `cpack -G DEB` in the build folder. Its
# dependencies on libraries come from the shlibs of what the programs link
# (dpkg-shlibdeps, package dpkg-dev), so they follow the Qt and libarchive of
# the system it was built on; what is only used at run time is named here.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tarnwick)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The Tarnwick developers")
set(CPACK_PACKAGE_CONTACT "The Tarnwick developers <support@tarnwick.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "frees disk space in your Downloads folder")
set(CPACK_PACKAGE_DESCRIPTION
  "Tarnwick scans the Downloads folder, or folders you pick, sorts every item\n"
  "into file types and smart groups (Recent, Old Files, Large Files, Empty\n"
  "Folders, Small Files) and lets you delete, move or trash what you no longer\n"
  "need, acting only on the items it scanned.\n"
  "\n"
  "Includes the command-line tools tarnwick-scan and tarnwick-clean.")
string(JOIN "" CPACK_PACKAGE_DESCRIPTION ${CPACK_PACKAGE_DESCRIPTION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${CPACK_PACKAGE_CONTACT}")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${PROJECT_HOMEPAGE_URL})
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# File types come from the shared MIME database; Qt's own texts for the
# standard dialogs, platform plugins beyond X11, decoders of WebP, TIFF and
# other images beyond Qt's own few (thumbnails, previews), and a font with
# Chinese glyphs are welcome but optional.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "shared-mime-info")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS
  "qt6-translations-l10n, qt6-qpa-plugins, qt6-image-formats-plugins, fonts-noto-cjk")
include(CPack)
