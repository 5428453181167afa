# Where `cmake --install` and the .deb put things: the programs in bin/, and
# what a desktop needs to show Tarnwick in its menu and software centre — the
# desktop entry, the AppStream metainfo, the icon in hicolor (the SVG, and
# PNGs rendered from it at build time for menus that want bitmaps), and a
# manual page per command-line tool.
include(GNUInstallDirs)

install(TARGETS tarnwick tarnwick-scan tarnwick-clean RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

set(TW_DESKTOP_DIR ${CMAKE_SOURCE_DIR}/resources/desktop)
install(FILES ${TW_DESKTOP_DIR}/tarnwick.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${TW_DESKTOP_DIR}/org.tarnwick.Tarnwick.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

set(TW_ICON_SVG ${CMAKE_SOURCE_DIR}/resources/icons/tarnwick.svg)
install(FILES ${TW_ICON_SVG} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
find_program(TW_RSVG_CONVERT rsvg-convert)
if(TW_RSVG_CONVERT)
  set(TW_ICON_PNGS)
  foreach(size 16 24 32 48 64 128 256)
    set(png ${CMAKE_BINARY_DIR}/icons/${size}x${size}/tarnwick.png)
    add_custom_command(OUTPUT ${png}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/icons/${size}x${size}
      COMMAND ${TW_RSVG_CONVERT} --width=${size} --height=${size} --keep-aspect-ratio --output=${png} ${TW_ICON_SVG}
      DEPENDS ${TW_ICON_SVG}
      COMMENT "Rendering the ${size} px icon"
      VERBATIM)
    list(APPEND TW_ICON_PNGS ${png})
    install(FILES ${png} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
  endforeach()
  add_custom_target(tw_icons ALL DEPENDS ${TW_ICON_PNGS})
else()
  message(STATUS "rsvg-convert not found (package librsvg2-bin): only the scalable icon is installed")
endif()

# Manual pages go in compressed, as Debian wants them; -n keeps the archive
# free of a time stamp, so a rebuild gives the same bytes.
find_program(TW_GZIP gzip REQUIRED)
set(TW_MAN_PAGES)
foreach(page tarnwick-scan.1 tarnwick-clean.1)
  set(gz ${CMAKE_BINARY_DIR}/man/${page}.gz)
  add_custom_command(OUTPUT ${gz}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/man
    COMMAND sh -c "${TW_GZIP} -9n -c \"$0\" > \"$1\"" ${CMAKE_SOURCE_DIR}/resources/man/${page} ${gz}
    DEPENDS ${CMAKE_SOURCE_DIR}/resources/man/${page}
    VERBATIM)
  list(APPEND TW_MAN_PAGES ${gz})
  install(FILES ${gz} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endforeach()
add_custom_target(tw_man_pages ALL DEPENDS ${TW_MAN_PAGES})
