# Installation into the usual places of a Linux desktop; debian/ packages what it installs.
set(_packaging ${PROJECT_SOURCE_DIR}/packaging)
set(_app_id invalid.orvalis.orvalis)
# Debian's place, named after the package rather than the project.
set(_docdir ${CMAKE_INSTALL_DATADIR}/doc/orvalis)

install(TARGETS orvalis RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${_packaging}/orvalis.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${_packaging}/${_app_id}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
file(STRINGS ${_packaging}/icons/sizes _icon_sizes REGEX "^[0-9]+$")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${_packaging}/icons/sizes)
foreach(_size IN LISTS _icon_sizes)
  install(FILES ${_packaging}/icons/orvalis-${_size}.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${_size}x${_size}/apps
          RENAME orvalis.png)
endforeach()
install(FILES ${_packaging}/icons/orvalis.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
# The changelog and the copyright are Debian's files, kept once in debian/ for both ways in.
install(FILES ${PROJECT_SOURCE_DIR}/debian/copyright DESTINATION ${_docdir})

# The manual page and the changelog are installed compressed, as Debian wants them; -n keeps the
# name and time stamp out, so the same sources give the same package.
set(_compressed "")
foreach(_source IN ITEMS ${_packaging}/orvalis.1 ${PROJECT_SOURCE_DIR}/debian/changelog)
  get_filename_component(_file ${_source} NAME)
  set(_copy ${PROJECT_BINARY_DIR}/packaging/${_file})
  add_custom_command(OUTPUT ${_copy}.gz
    COMMAND ${CMAKE_COMMAND} -E copy ${_source} ${_copy}
    COMMAND gzip -9nf ${_copy}
    DEPENDS ${_source}
    COMMENT "Compressing ${_file}"
    VERBATIM)
  list(APPEND _compressed ${_copy}.gz)
endforeach()
add_custom_target(orvalis_compressed_docs ALL DEPENDS ${_compressed})
install(FILES ${PROJECT_BINARY_DIR}/packaging/orvalis.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${PROJECT_BINARY_DIR}/packaging/changelog.gz DESTINATION ${_docdir})
