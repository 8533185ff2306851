# How the three programs are put together.
#
# Shared engine sources use flat includes ("morvek.h", "gfx.h"); the include
# path of each engine version decides which headers they are compiled
# against. Version 0.7 (morvek-x11 and morvek-w32) compiles them once into
# the object library morvek07. Version 0.9 will compile the sources it keeps
# again, with engine09/ and plugins09/ ahead on its include path, so its own
# Script and Gfx take the place of the version 0.7 ones.
#
# The few constants in which the programs differ (clock factor, 2 pi, the PNG
# side file and slot size, how the video stream is opened) live in one file
# per program, declared in engine/program.h:
#   morvek-x11     platform/linux/program.cpp
#   morvek-w32     platform/win32/program.cpp
#   morvek09-w32   engine09/program.cpp

set(MORVEK07_INCLUDES
  ${PROJECT_SOURCE_DIR}/engine
  ${PROJECT_SOURCE_DIR}/media
  ${PROJECT_SOURCE_DIR}/render
  ${PROJECT_SOURCE_DIR}/plugins
  ${PROJECT_SOURCE_DIR}/platform/linux)

file(GLOB MORVEK07_SOURCES CONFIGURE_DEPENDS
  ${PROJECT_SOURCE_DIR}/engine/*.cpp
  ${PROJECT_SOURCE_DIR}/media/*.cpp
  ${PROJECT_SOURCE_DIR}/render/*.cpp
  ${PROJECT_SOURCE_DIR}/plugins/*.cpp)
list(REMOVE_ITEM MORVEK07_SOURCES ${PROJECT_SOURCE_DIR}/engine/main.cpp)

add_library(morvek07 OBJECT ${MORVEK07_SOURCES})
target_include_directories(morvek07 PUBLIC ${MORVEK07_INCLUDES})
target_link_libraries(morvek07 PUBLIC ZLIB::ZLIB PkgConfig::MPEG2 m)

# morvek-x11: version 0.7 engine with the Linux glue. The library form lets
# the tests link exactly what the program links, without its main.
file(GLOB MORVEK_LINUX_GLUE CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/platform/linux/*.cpp)
add_library(morvek_x11 STATIC ${MORVEK_LINUX_GLUE})
target_link_libraries(morvek_x11 PUBLIC morvek07)
foreach(host host_console host_audio)
  if(TARGET ${host})
    target_link_libraries(morvek_x11 PUBLIC ${host})
  endif()
endforeach()

if(EXISTS ${PROJECT_SOURCE_DIR}/engine/main.cpp)
  add_executable(morvek-x11 ${PROJECT_SOURCE_DIR}/engine/main.cpp)
  target_link_libraries(morvek-x11 PRIVATE morvek_x11)
endif()

# morvek-w32 and morvek09-w32 join here as their glue and drivers are written:
# the same pattern, a library of their glue plus their program.cpp, linked
# with morvek07 (morvek-w32) or with the version 0.9 objects (morvek09-w32).

# The 3DS scene of version 0.9 (reader, tracks, renderer, its rasteriser).
# It works on raw 8-bit buffers and needs only the renderer's matrices and
# clipper (render/camera.cpp, render/raster.cpp), which its user links.
file(GLOB SCENE3D_SOURCES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/scene3d/*.cpp)
add_library(scene3d STATIC ${SCENE3D_SOURCES})
target_include_directories(scene3d PUBLIC ${PROJECT_SOURCE_DIR}/scene3d ${PROJECT_SOURCE_DIR}/render)
