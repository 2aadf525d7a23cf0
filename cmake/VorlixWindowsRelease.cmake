# The programs' Windows resources as Windows reads them (tests/windows/resources.sh).
set(_wine_environment "WINEPREFIX=${VORLIX_WINEPREFIX};WINEDEBUG=-all;WINEDLLOVERRIDES=mscoree,mshtml=;WINE=${VORLIX_WINE}")
if(VORLIX_BUILD_TESTS AND CMAKE_CROSSCOMPILING_EMULATOR)
  add_executable(VersionProbe ${PROJECT_SOURCE_DIR}/tests/windows/VersionProbe.cpp)
  target_link_options(VersionProbe PRIVATE -municode)
  target_link_libraries(VersionProbe PRIVATE version shell32)
  set(_programs $<TARGET_FILE:vorlix4x20-cli>)
  if(TARGET vorlix4x20)
    list(APPEND _programs $<TARGET_FILE:vorlix4x20>)
  endif()
  add_test(NAME windows_resources
           COMMAND bash ${PROJECT_SOURCE_DIR}/tests/windows/resources.sh $<TARGET_FILE:VersionProbe>
                   ${PROJECT_VERSION} ${_programs})
  set_tests_properties(windows_resources PROPERTIES ENVIRONMENT "${_wine_environment}" TIMEOUT 300 LABELS windows)
endif()
if(NOT TARGET vorlix4x20)
  return()
endif()

# What a Windows user gets: the release folder build-windows/vorlix4x20-<version>-windows-x64/
# (target windows_release), which runs as it is on a Windows machine with nothing else
# installed, and the installer made from it (target windows_installer).
# The folder is `cmake --install` of the rules below: both programs, the Qt DLLs and exactly
# the plugins of VORLIX_QT_RUNTIME_PLUGINS, a qt.conf that keeps Qt to them, and the papers
# the Debian package ships (the copyright, the examples), with Qt's licence.
set(VORLIX_RELEASE_NAME vorlix4x20-${PROJECT_VERSION}-windows-x64)
set(VORLIX_RELEASE_DIR ${CMAKE_BINARY_DIR}/${VORLIX_RELEASE_NAME})
set(VORLIX_INSTALLER ${CMAKE_BINARY_DIR}/${VORLIX_RELEASE_NAME}-setup.exe)
# The files that only the build needs stay out of the folder's listing on the console.
set(CMAKE_INSTALL_MESSAGE NEVER)

set(_files vorlix4x20.exe vorlix4x20-cli.exe)
install(TARGETS vorlix4x20 vorlix4x20-cli RUNTIME DESTINATION .)

install(FILES ${VORLIX_QT_RUNTIME_DLL_FILES} DESTINATION .)
foreach(_dll IN LISTS VORLIX_QT_RUNTIME_DLLS)
  list(APPEND _files ${_dll}.dll)
endforeach()
foreach(_plugin IN LISTS VORLIX_QT_RUNTIME_PLUGINS)
  get_filename_component(_folder ${_plugin} DIRECTORY)
  install(FILES ${VORLIX_QT_PLUGIN_DIR}/${_plugin}.dll DESTINATION ${_folder})
  list(APPEND _files ${_plugin}.dll)
endforeach()
install(FILES ${PROJECT_SOURCE_DIR}/packaging/windows/qt.conf DESTINATION .)
list(APPEND _files qt.conf)

# Papers as .txt, which Windows opens with a click.
install(FILES ${PROJECT_SOURCE_DIR}/packaging/copyright DESTINATION . RENAME copyright.txt)
list(APPEND _files copyright.txt)
# Qt's DLLs go with their licence: a notice of what they are, then the LGPL and the GPL it
# adds to, in the texts every Debian system has.
set(_qt_licence ${CMAKE_BINARY_DIR}/packaging/windows/qt-licence.txt)
configure_file(${PROJECT_SOURCE_DIR}/packaging/windows/qt-notice.txt.in ${_qt_licence} @ONLY)
foreach(_licence LGPL-3 GPL-3)
  file(READ /usr/share/common-licenses/${_licence} _text)
  file(APPEND ${_qt_licence} "\n${_text}")
endforeach()
install(FILES ${_qt_licence} DESTINATION .)
list(APPEND _files qt-licence.txt)

# The example files the README's examples work on, as the Debian package has them.
file(GLOB _examples CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/examples/*.hex ${PROJECT_SOURCE_DIR}/examples/*.ini)
install(FILES ${_examples} DESTINATION examples)
foreach(_example IN LISTS _examples)
  get_filename_component(_name ${_example} NAME)
  list(APPEND _files examples/${_name})
endforeach()

# Every file the folder holds, one a line: its test finds any other.
list(SORT _files)
list(JOIN _files "\n" _listing)
set(VORLIX_RELEASE_LISTING ${CMAKE_BINARY_DIR}/packaging/windows/release-files.txt)
file(WRITE ${VORLIX_RELEASE_LISTING} "${_listing}\n")

# Made anew whenever a file of it changes, so that nothing of an earlier build stays in it.
# Stripped: half the size, and a failure is looked into on the Linux build.
set(_plugin_files ${VORLIX_QT_RUNTIME_PLUGINS})
list(TRANSFORM _plugin_files PREPEND ${VORLIX_QT_PLUGIN_DIR}/)
list(TRANSFORM _plugin_files APPEND .dll)
set(_release_stamp ${CMAKE_BINARY_DIR}/packaging/windows/release.stamp)
add_custom_command(OUTPUT ${_release_stamp}
                   COMMAND ${CMAKE_COMMAND} -E rm -rf ${VORLIX_RELEASE_DIR}
                   COMMAND ${CMAKE_COMMAND} --install ${CMAKE_BINARY_DIR} --prefix ${VORLIX_RELEASE_DIR} --strip
                   COMMAND ${CMAKE_COMMAND} -E touch ${_release_stamp}
                   DEPENDS vorlix4x20 vorlix4x20-cli ${VORLIX_QT_RUNTIME_DLL_FILES} ${_plugin_files}
                           ${PROJECT_SOURCE_DIR}/packaging/windows/qt.conf ${PROJECT_SOURCE_DIR}/packaging/copyright
                           ${_qt_licence} ${_examples} ${CMAKE_BINARY_DIR}/cmake_install.cmake
                   COMMENT "Making ${VORLIX_RELEASE_NAME}/" VERBATIM)
add_custom_target(windows_release DEPENDS ${_release_stamp})

# The installer (NSIS, packaging/windows/vorlix4x20.nsi) installs the folder's files.
find_program(VORLIX_MAKENSIS makensis)
if(VORLIX_MAKENSIS)
  add_custom_command(OUTPUT ${VORLIX_INSTALLER}
                     COMMAND bash ${PROJECT_SOURCE_DIR}/packaging/windows/make-installer ${VORLIX_RELEASE_DIR}
                             ${PROJECT_VERSION} ${VORLIX_APP_ICON} ${VORLIX_INSTALLER}
                     DEPENDS ${_release_stamp} ${VORLIX_APP_ICON} ${PROJECT_SOURCE_DIR}/packaging/windows/make-installer
                             ${PROJECT_SOURCE_DIR}/packaging/windows/vorlix4x20.nsi
                     COMMENT "Making ${VORLIX_RELEASE_NAME}-setup.exe" VERBATIM)
  add_custom_target(windows_installer DEPENDS ${VORLIX_INSTALLER})
endif()

if(VORLIX_BUILD_TESTS AND CMAKE_CROSSCOMPILING_EMULATOR)
  # The folder as a Windows user gets it: made by the same install rules into a folder of the
  # test's own, then listed and run under Wine with nothing set.
  add_test(NAME windows_release_folder
           COMMAND bash ${PROJECT_SOURCE_DIR}/tests/windows/release_folder.sh ${CMAKE_BINARY_DIR}
                   ${VORLIX_RELEASE_LISTING} ${PROJECT_VERSION})
  set_tests_properties(windows_release_folder PROPERTIES ENVIRONMENT "${_wine_environment}" TIMEOUT 300 LABELS windows)
endif()
