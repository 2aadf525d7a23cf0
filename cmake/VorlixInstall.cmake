include(GNUInstallDirs)
install(TARGETS vorlix4x20 vorlix4x20-cli RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
