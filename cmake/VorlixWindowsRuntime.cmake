# The Qt files the window needs beside it on Windows: the DLLs it links and the plugins it
# loads (what windeployqt would collect; the MinGW kit has none, so the list is kept here).
# Copied into the build's bin/ so that the window and its tests run from there, under Wine
# or on Windows, with nothing set; the release folder and the installer take the same list.
set(VORLIX_QT_RUNTIME_DLLS Qt6Core Qt6Gui Qt6Widgets Qt6Svg)
# platforms: the desktop; styles: the native look; imageformats and iconengines: the SVG icons.
set(VORLIX_QT_RUNTIME_PLUGINS
    platforms/qwindows styles/qwindowsvistastyle imageformats/qsvg iconengines/qsvgicon)
# Only for the tests, which draw without a screen.
set(VORLIX_QT_TEST_PLUGINS platforms/qoffscreen)

set(VORLIX_QT_PLUGIN_DIR "${QT6_INSTALL_PREFIX}/${QT6_INSTALL_PLUGINS}")
# The DLLs' files, for copying and installing.
set(VORLIX_QT_RUNTIME_DLL_FILES)
foreach(_dll IN LISTS VORLIX_QT_RUNTIME_DLLS)
  string(REPLACE "Qt6" "Qt6::" _target ${_dll})
  list(APPEND VORLIX_QT_RUNTIME_DLL_FILES $<TARGET_FILE:${_target}>)
endforeach()

# Copies the runtime (and the test plugins) into bin/ whenever the window is built.
function(vorlix_copy_qt_runtime target)
  set(_bin ${CMAKE_RUNTIME_OUTPUT_DIRECTORY})
  set(_commands)
  foreach(_file IN LISTS VORLIX_QT_RUNTIME_DLL_FILES)
    list(APPEND _commands COMMAND ${CMAKE_COMMAND} -E copy_if_different ${_file} ${_bin}/)
  endforeach()
  foreach(_plugin IN LISTS VORLIX_QT_RUNTIME_PLUGINS VORLIX_QT_TEST_PLUGINS)
    get_filename_component(_folder ${_plugin} DIRECTORY)
    list(APPEND _commands
         COMMAND ${CMAKE_COMMAND} -E make_directory ${_bin}/${_folder}
         COMMAND ${CMAKE_COMMAND} -E copy_if_different ${VORLIX_QT_PLUGIN_DIR}/${_plugin}.dll ${_bin}/${_folder}/)
  endforeach()
  add_custom_target(qt_runtime ${_commands} VERBATIM)
  add_dependencies(${target} qt_runtime)
endfunction()
