include(GNUInstallDirs)
install(TARGETS vorlix4x20 vorlix4x20-cli RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${PROJECT_SOURCE_DIR}/packaging/vorlix4x20.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
if(EXISTS ${PROJECT_SOURCE_DIR}/resources/icons/app.svg)
  install(FILES ${PROJECT_SOURCE_DIR}/resources/icons/app.svg
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps RENAME vorlix4x20.svg)
endif()
# udev reads rules from /usr/lib/udev/rules.d and /etc/udev/rules.d whatever the install
# prefix. By default the rule goes to lib/udev/rules.d under the prefix given at install
# time (so --prefix /usr puts it where udev looks); under another prefix the README says
# where to copy it, or VORLIX_UDEV_RULES_DIR names an absolute folder.
set(VORLIX_UDEV_RULES_DIR "" CACHE PATH "Where the udev rule goes (empty: lib/udev/rules.d under the prefix)")
if(VORLIX_UDEV_RULES_DIR)
  set(_udev_rules_dir ${VORLIX_UDEV_RULES_DIR})
else()
  set(_udev_rules_dir lib/udev/rules.d)
endif()
install(FILES ${PROJECT_SOURCE_DIR}/packaging/70-vorlix4x20.rules DESTINATION ${_udev_rules_dir})

# systemd units (the status display server's): installed, never enabled here. The same
# holds for the prefix as for the udev rule: systemd looks in /usr/lib/systemd/system.
file(GLOB _unit_sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/packaging/*.service.in)
set(VORLIX_SYSTEMD_UNIT_DIR "" CACHE PATH "Where systemd units go (empty: lib/systemd/system under the prefix)")
if(VORLIX_SYSTEMD_UNIT_DIR)
  set(_unit_dir ${VORLIX_SYSTEMD_UNIT_DIR})
else()
  set(_unit_dir lib/systemd/system)
endif()
# A unit names the program by its full path, which the prefix given at install time decides
# (--prefix /usr/local, or the package's /usr): filled in then, not when configuring.
set(_units)
foreach(_source ${_unit_sources})
  get_filename_component(_name ${_source} NAME_WLE)
  set(_unit ${CMAKE_BINARY_DIR}/packaging/${_name})
  install(CODE "set(VORLIX_BINDIR \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}\")
    configure_file(\"${_source}\" \"${_unit}\" @ONLY)")
  install(FILES ${_unit} DESTINATION ${_unit_dir})
  list(APPEND _units ${_unit})
endforeach()

install(FILES ${VORLIX_MANUAL_DIR}/vorlix4x20.1.gz ${VORLIX_MANUAL_DIR}/vorlix4x20-cli.1.gz
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${VORLIX_MANUAL_DIR}/vorlix4x20-cli DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions)

# The package's own papers: copyright and changelog, dated by SOURCE_DATE_EPOCH when set
# (scripts/package sets it to the last commit), so that a rebuild gives the same package.
set(VORLIX_PACKAGE_MAINTAINER "vorlix4x20 maintainers <maintainers@vorlix4x20.example>"
    CACHE STRING "The package's maintainer: name <address>")
string(TIMESTAMP VORLIX_PACKAGE_DATE "%a, %d %b %Y %H:%M:%S +0000" UTC)
configure_file(${PROJECT_SOURCE_DIR}/packaging/changelog.in ${CMAKE_BINARY_DIR}/packaging/changelog @ONLY)
execute_process(COMMAND gzip -9nc ${CMAKE_BINARY_DIR}/packaging/changelog
                OUTPUT_FILE ${CMAKE_BINARY_DIR}/packaging/changelog.gz COMMAND_ERROR_IS_FATAL ANY)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/copyright ${CMAKE_BINARY_DIR}/packaging/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DOCDIR})
# The example files the README's and the manual's examples work on; only the shipped
# ones, not what trying them leaves in the folder.
install(DIRECTORY ${PROJECT_SOURCE_DIR}/examples/ DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples
        FILES_MATCHING PATTERN "*.hex" PATTERN "*.ini" PATTERN "splash.splash")

# The Debian package (scripts/package): CPack's DEB generator over the install rules above.
set(VORLIX_SYSTEMD_UNITS "")
foreach(_unit ${_units})
  get_filename_component(_name ${_unit} NAME)
  string(APPEND VORLIX_SYSTEMD_UNITS " ${_name}")
endforeach()
string(STRIP "${VORLIX_SYSTEMD_UNITS}" VORLIX_SYSTEMD_UNITS)
file(READ ${PROJECT_SOURCE_DIR}/packaging/maintscript-functions.sh VORLIX_MAINTSCRIPT_FUNCTIONS)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/packaging/maintscript-functions.sh)
string(CONFIGURE "${VORLIX_MAINTSCRIPT_FUNCTIONS}" VORLIX_MAINTSCRIPT_FUNCTIONS @ONLY)
set(_scripts)
foreach(_script postinst prerm postrm)
  configure_file(${PROJECT_SOURCE_DIR}/packaging/${_script}.in ${CMAKE_BINARY_DIR}/packaging/${_script} @ONLY)
  list(APPEND _scripts ${CMAKE_BINARY_DIR}/packaging/${_script})
endforeach()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME vorlix4x20)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "set up, test and update a 4x20 USB character display module")
# The extended description; CPack puts the summary above it and indents it.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "vorlix4x20 drives the display module's text, backlight, contrast and LEDs,
edits its eight custom characters, authors the splash script it plays at
power-up, programs its flash and EEPROM from Intel HEX files and switches it
between its display firmware and its boot loader. The command-line companion
vorlix4x20-cli does the same from scripts; a built-in virtual module lets both
run without hardware (--simulate).

The package also brings a udev rule that gives the user at the machine's seat
access to the module, and the systemd unit of a server that shows the screens
of LCDproc clients on the module (installed, not enabled).")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${VORLIX_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION electronics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# Dependencies from the programs' shared libraries, by dpkg-shlibdeps.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Qt loads its SVG image and icon plugins at run time, unseen by dpkg-shlibdeps: without
# them the programs' icons stay blank.
set(CPACK_DEBIAN_PACKAGE_DEPENDS libqt6svg6)
# The completion of vorlix4x20-cli's commands, options and files needs bash's completion.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS bash-completion)
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${_scripts})
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
include(CPack)
