include(GNUInstallDirs)
install(TARGETS vorlix4x20 vorlix4x20-cli RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${PROJECT_SOURCE_DIR}/packaging/vorlix4x20.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
if(EXISTS ${PROJECT_SOURCE_DIR}/resources/icons/app.svg)
  install(FILES ${PROJECT_SOURCE_DIR}/resources/icons/app.svg
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps RENAME vorlix4x20.svg)
endif()
# udev reads rules from /usr/lib/udev/rules.d whatever the install prefix; a prefix other
# than /usr keeps the rule under it and the README says where to copy it.
set(VORLIX_UDEV_RULES_DIR "${CMAKE_INSTALL_PREFIX}/lib/udev/rules.d" CACHE PATH "Where the udev rule goes")
install(FILES ${PROJECT_SOURCE_DIR}/packaging/70-vorlix4x20.rules DESTINATION ${VORLIX_UDEV_RULES_DIR})
