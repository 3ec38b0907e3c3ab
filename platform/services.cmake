# The platform services: settings store, files, drawing surface, image loading.
# Included from platform/CMakeLists.txt.
find_package(Qt6 REQUIRED COMPONENTS Core Gui)

add_library(marvenna_platform_services STATIC
  ${CMAKE_CURRENT_LIST_DIR}/IniDocument.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Registry.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Files.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Surface.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ImageLoader.cpp
)
target_include_directories(marvenna_platform_services PUBLIC ${PROJECT_SOURCE_DIR})
# Qt is private: only Surface.h names QImage, by a forward declaration; code that calls
# Surface::image() links Qt6::Gui itself.
target_link_libraries(marvenna_platform_services
  PRIVATE marvenna_warnings Qt6::Core Qt6::Gui)
set_target_properties(marvenna_platform_services PROPERTIES AUTOMOC OFF)
