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
endfunction()
