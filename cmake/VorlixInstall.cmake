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
# The display server as a service; systemd looks in lib/systemd/system under /usr.
install(FILES ${PROJECT_SOURCE_DIR}/packaging/vorlix4x20-server.service DESTINATION lib/systemd/system)
