# The platform services that draw (platform/drawing): the drawing surface and image loading,
# over the Qt-free file and settings layer (platform/io, added before). Included from
# platform/CMakeLists.txt.
find_package(Qt6 REQUIRED COMPONENTS Core Gui)

add_library(marvenna_platform_services STATIC
  ${CMAKE_CURRENT_LIST_DIR}/drawing/Surface.cpp
  ${CMAKE_CURRENT_LIST_DIR}/drawing/ImageLoader.cpp
  ${CMAKE_CURRENT_LIST_DIR}/drawing/NightPalette.cpp
)
target_include_directories(marvenna_platform_services PUBLIC ${PROJECT_SOURCE_DIR})
# Qt is private: only Surface.h names QImage, by a forward declaration; code that calls
# Surface::image() links Qt6::Gui itself.
target_link_libraries(marvenna_platform_services
  PUBLIC marvenna_core marvenna_io
  PRIVATE marvenna_warnings Qt6::Core Qt6::Gui)
set_target_properties(marvenna_platform_services PROPERTIES AUTOMOC OFF)
