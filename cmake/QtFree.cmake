# The libraries that must not link Qt, directly or through another library: the models, the
# file layer and the tools' libraries, which tests, fuzz targets and the command-line tools
# link without a display. Checked once every target is known; a Qt library in the closure of
# one of them stops the configuration with the path that brings it in.
set(MARVENNA_QT_FREE_LIBRARIES
  marvenna_core marvenna_resources marvenna_io marvenna_battery
  marvenna_update_fanout marvenna_nmea_output marvenna_gps_stream marvenna_replay marvenna_gps
  marvenna_gpx marvenna_coordinate_formats
  marvenna_map_model marvenna_georef marvenna_charts marvenna_pyramid_file marvenna_tilesets
  marvenna_route_model marvenna_route_glue marvenna_route_gpx marvenna_gpx_choice
  marvenna_recording_model marvenna_following
  marvenna_team_report marvenna_team marvenna_team_glue
  marvenna_nmea_rows marvenna_geotiff_writer)

function(marvenna_find_qt_link target path result)
  set(found "")
  get_target_property(type ${target} TYPE)
  set(links "")
  if(NOT type STREQUAL "INTERFACE_LIBRARY")
    get_target_property(own ${target} LINK_LIBRARIES)
    if(own)
      list(APPEND links ${own})
    endif()
  endif()
  get_target_property(public ${target} INTERFACE_LINK_LIBRARIES)
  if(public)
    list(APPEND links ${public})
  endif()
  foreach(link IN LISTS links)
    string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" link "${link}")
    if(link MATCHES "^Qt[0-9]*::")
      set(found "${path} -> ${link}")
      break()
    endif()
    if(TARGET ${link} AND link MATCHES "^marvenna_" AND NOT link IN_LIST path)
      marvenna_find_qt_link(${link} "${path} -> ${link}" deeper)
      if(deeper)
        set(found "${deeper}")
        break()
      endif()
    endif()
  endforeach()
  set(${result} "${found}" PARENT_SCOPE)
endfunction()

function(marvenna_check_qt_free)
  foreach(target IN LISTS MARVENNA_QT_FREE_LIBRARIES)
    if(TARGET ${target})
      marvenna_find_qt_link(${target} ${target} qt)
      if(qt)
        message(FATAL_ERROR "${target} must not link Qt: ${qt}")
      endif()
    endif()
  endforeach()
endfunction()
