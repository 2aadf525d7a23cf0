# One static library per folder: every .cpp in the folder (main.cpp excepted) is part of it,
# so a new class needs no edit here. A class with one source per platform keeps them as
# NamePosix.cpp and NameWindows.cpp; only the one for the target platform is built.
# EXCLUDE takes further regular expressions of sources to leave out (a platform's own
# library, say).
function(vorlix_layer name)
  cmake_parse_arguments(ARG "QT" "" "DEPS;EXCLUDE" ${ARGN})
  file(GLOB _sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  file(GLOB _headers CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  list(FILTER _sources EXCLUDE REGEX "/main\\.cpp$")
  if(WIN32)
    list(FILTER _sources EXCLUDE REGEX "Posix\\.cpp$")
  else()
    list(FILTER _sources EXCLUDE REGEX "Windows\\.cpp$")
  endif()
  foreach(_pattern IN LISTS ARG_EXCLUDE)
    list(FILTER _sources EXCLUDE REGEX "${_pattern}")
  endforeach()
  if(NOT _sources)
    # A layer whose classes are still to come: an empty library keeps the graph whole.
    set(_sources ${CMAKE_CURRENT_BINARY_DIR}/${name}_empty.cpp)
    file(WRITE ${_sources} "")
  endif()
  add_library(${name} STATIC ${_sources} ${_headers})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  if(ARG_QT)
    set_target_properties(${name} PROPERTIES AUTOMOC ON AUTORCC ON)
  endif()
  # For the layer check: what the folder may include.
  set_property(GLOBAL APPEND PROPERTY VORLIX_LAYERS ${name})
  set_property(GLOBAL PROPERTY VORLIX_LAYER_DEPS_${name} ${ARG_DEPS})
  set_property(GLOBAL PROPERTY VORLIX_LAYER_QT_${name} ${ARG_QT})
endfunction()

# A test that every layer's sources include only their own folder and the folders their
# library depends on (directly or through others), Qt only where the library is a Qt one,
# and the HID system headers only in hid/. The allowed folders come from the vorlix_layer
# calls, so the check and the build cannot disagree.
function(vorlix_layer_check)
  get_property(_layers GLOBAL PROPERTY VORLIX_LAYERS)
  list(REMOVE_DUPLICATES _layers)
  set(_out "set(LAYERS \"${_layers}\")\n")
  foreach(_layer IN LISTS _layers)
    set(_reach ${_layer})
    set(_todo ${_layer})
    while(_todo)
      list(POP_FRONT _todo _next)
      get_property(_deps GLOBAL PROPERTY VORLIX_LAYER_DEPS_${_next})
      foreach(_dep IN LISTS _deps)
        if(_dep MATCHES "^[a-z_]+$" AND NOT _dep IN_LIST _reach)
          list(APPEND _reach ${_dep})
          list(APPEND _todo ${_dep})
        endif()
      endforeach()
    endwhile()
    get_property(_qt GLOBAL PROPERTY VORLIX_LAYER_QT_${_layer})
    string(APPEND _out "set(REACH_${_layer} \"${_reach}\")\nset(QT_${_layer} \"${_qt}\")\n")
  endforeach()
  file(WRITE ${CMAKE_BINARY_DIR}/layers.cmake "${_out}")
  add_test(NAME layers_point_down
           COMMAND ${CMAKE_COMMAND} -DLAYERS_FILE=${CMAKE_BINARY_DIR}/layers.cmake
                   -DSOURCE_DIR=${PROJECT_SOURCE_DIR} -P ${PROJECT_SOURCE_DIR}/cmake/CheckLayers.cmake)
  set_tests_properties(layers_point_down PROPERTIES LABELS support TIMEOUT 120)
endfunction()
