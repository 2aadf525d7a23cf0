# Windows resources for the programs: the application icon and version information, so that
# Explorer, the Start menu and the taskbar show the icon, the product name and the version.
# The icon is made at build time from resources/icons/app.svg (rsvg-convert draws each size,
# icotool packs them; both from Debian, scripts/setup windows brings them): the same pixels
# from the same drawing every time, and no binary copy of the drawing to keep in step.
enable_language(RC)

find_program(VORLIX_RSVG_CONVERT rsvg-convert REQUIRED)
find_program(VORLIX_ICOTOOL icotool REQUIRED)

set(VORLIX_PRODUCT_NAME "Vorlix 4x20")
# The copyright line of the packages' copyright file; the project names no company.
file(STRINGS ${PROJECT_SOURCE_DIR}/packaging/copyright VORLIX_COPYRIGHT REGEX "^Copyright " LIMIT_COUNT 1)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/packaging/copyright)

# The sizes Windows asks for at 100 % to 200 % scaling: small icons (16 to 32), the desktop
# and Explorer's views (48, 64), the large views (256, kept as PNG inside the .ico).
set(VORLIX_ICON_SIZES 16 20 24 32 40 48 64 256)
set(VORLIX_APP_ICON ${CMAKE_BINARY_DIR}/resources/windows/app.ico)
set(_svg ${PROJECT_SOURCE_DIR}/resources/icons/app.svg)
set(_pngs)
set(_commands)
foreach(_size IN LISTS VORLIX_ICON_SIZES)
  set(_png ${CMAKE_BINARY_DIR}/resources/windows/app-${_size}.png)
  list(APPEND _commands COMMAND ${VORLIX_RSVG_CONVERT} -w ${_size} -h ${_size} -o ${_png} ${_svg})
  if(_size EQUAL 256)
    list(APPEND _pngs --raw=${_png})
  else()
    list(APPEND _pngs ${_png})
  endif()
endforeach()
add_custom_command(OUTPUT ${VORLIX_APP_ICON}
                   COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/resources/windows
                   ${_commands}
                   COMMAND ${VORLIX_ICOTOOL} -c -o ${VORLIX_APP_ICON} ${_pngs}
                   DEPENDS ${_svg}
                   COMMENT "Making the Windows icon from app.svg" VERBATIM)
add_custom_target(windows_icon DEPENDS ${VORLIX_APP_ICON})

# Gives TARGET the icon and version information; DESCRIPTION is what Task Manager and
# Explorer's details show as the file's description.
function(vorlix_windows_resources target description)
  set(VORLIX_RC_ICON ${VORLIX_APP_ICON})
  set(VORLIX_RC_NAME ${target})
  set(VORLIX_RC_PRODUCT ${VORLIX_PRODUCT_NAME})
  set(VORLIX_RC_DESCRIPTION ${description})
  set(VORLIX_RC_COPYRIGHT ${VORLIX_COPYRIGHT})
  set(_parts ${PROJECT_VERSION_MAJOR} ${PROJECT_VERSION_MINOR} ${PROJECT_VERSION_PATCH} ${PROJECT_VERSION_TWEAK})
  set(_numbers)
  foreach(_part IN LISTS _parts)
    if(_part STREQUAL "")
      set(_part 0)
    endif()
    list(APPEND _numbers ${_part})
  endforeach()
  list(JOIN _numbers "," VORLIX_RC_VERSION_COMMAS)
  set(_rc ${CMAKE_CURRENT_BINARY_DIR}/${target}.rc)
  configure_file(${PROJECT_SOURCE_DIR}/resources/windows/program.rc.in ${_rc} @ONLY)
  target_sources(${target} PRIVATE ${_rc})
  # windres reports no dependencies: the icon is named here.
  set_source_files_properties(${_rc} PROPERTIES OBJECT_DEPENDS ${VORLIX_APP_ICON})
  add_dependencies(${target} windows_icon)
endfunction()
