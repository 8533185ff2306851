# How the three programs are put together.
#
# Shared engine sources use flat includes ("morvek.h", "gfx.h"); the include
# path of each engine version decides which headers they are compiled
# against. Version 0.7 (morvek-x11 and morvek-w32) compiles them once into
# the object library morvek07. Version 0.9 compiles the sources it keeps
# again, with engine09/ and plugins09/ ahead on its include path, so its own
# Script and Gfx take the place of the version 0.7 ones (see the end).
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

# The Win32 glue that both Win32 programs build: the console layer over the
# dynamic-wrapper console classes, and the hold on "BASS.DLL" (library load
# and free, the error exit, MUSIC_done).
add_library(win32_console STATIC ${PROJECT_SOURCE_DIR}/platform/win32/console.cpp)
target_include_directories(win32_console PUBLIC ${PROJECT_SOURCE_DIR}/platform/win32)
target_link_libraries(win32_console PUBLIC host_console)
add_library(win32_music STATIC ${PROJECT_SOURCE_DIR}/platform/win32/bassapi.cpp)
target_include_directories(win32_music PUBLIC ${PROJECT_SOURCE_DIR}/platform/win32)
target_include_directories(win32_music PRIVATE ${PROJECT_SOURCE_DIR}/platform/linux)
target_link_libraries(win32_music PUBLIC host_win32 bass_contract)

# morvek-w32: version 0.7 engine with the Win32 glue, the Escape test and
# beat table of the Linux glue, and its constants. It never links "BASS.DLL"
# but loads it at run time; the build puts it beside the program.
add_library(morvek_w32 STATIC
  ${PROJECT_SOURCE_DIR}/platform/win32/video.cpp
  ${PROJECT_SOURCE_DIR}/platform/win32/musicapi.cpp
  ${PROJECT_SOURCE_DIR}/platform/win32/program.cpp
  ${PROJECT_SOURCE_DIR}/platform/linux/video_kbhit.cpp
  ${PROJECT_SOURCE_DIR}/platform/linux/beats.cpp)
target_link_libraries(morvek_w32 PUBLIC morvek07 win32_console win32_music)
add_executable(morvek-w32 ${PROJECT_SOURCE_DIR}/platform/win32/main.cpp)
target_link_libraries(morvek-w32 PRIVATE morvek_w32)
add_dependencies(morvek-w32 bass)

# Version 0.9 (morvek09-w32). Its own headers come first: "morvek.h" is its
# Script, "gfx.h" its image record.
set(MORVEK09_INCLUDES
  ${PROJECT_SOURCE_DIR}/engine09
  ${PROJECT_SOURCE_DIR}/plugins09
  ${PROJECT_SOURCE_DIR}/engine
  ${PROJECT_SOURCE_DIR}/media
  ${PROJECT_SOURCE_DIR}/render
  ${PROJECT_SOURCE_DIR}/plugins)

# The version 0.7 sources that version 0.9 keeps, compiled again against the
# version 0.9 headers. Where version 0.9 keeps only part of a module, that
# part has a file of its own. They are compiled from copies in the build
# tree: a quoted include looks in the including file's own folder first, where
# the version 0.7 "morvek.h" and "gfx.h" stand.
set(MORVEK09_KEPT_SOURCES
  engine/plugin.cpp
  engine/memory.cpp
  engine/layer.cpp
  engine/params.cpp
  media/gfx_copy.cpp
  media/splinecore.cpp
  media/lib_pngl.cpp
  media/lib_pngz.cpp
  plugins/plg_texture.cpp
  plugins/oscilator.cpp
  plugins/mixer.cpp
  plugins/loop.cpp
  plugins/mirror.cpp
  plugins/window.cpp
  plugins/text.cpp
  render/camera.cpp
  render/raster.cpp)
set(MORVEK09_KEPT_COPIES)
foreach(src ${MORVEK09_KEPT_SOURCES})
  configure_file(${PROJECT_SOURCE_DIR}/${src} ${PROJECT_BINARY_DIR}/kept09/${src} COPYONLY)
  list(APPEND MORVEK09_KEPT_COPIES ${PROJECT_BINARY_DIR}/kept09/${src})
endforeach()
add_library(morvek09_kept OBJECT ${MORVEK09_KEPT_COPIES})
target_include_directories(morvek09_kept PUBLIC ${MORVEK09_INCLUDES})

# Every source of engine09/ and plugins09/ (but the driver's main) with the
# kept objects. A static library, so that a program that asks only for values
# (plgrun09, the tests) takes only what it uses.
file(GLOB MORVEK09_SOURCES CONFIGURE_DEPENDS
  ${PROJECT_SOURCE_DIR}/engine09/*.cpp
  ${PROJECT_SOURCE_DIR}/plugins09/*.cpp)
list(REMOVE_ITEM MORVEK09_SOURCES ${PROJECT_SOURCE_DIR}/engine09/main.cpp)
add_library(morvek09 STATIC ${MORVEK09_SOURCES} $<TARGET_OBJECTS:morvek09_kept>)
target_include_directories(morvek09 PUBLIC ${MORVEK09_INCLUDES})
target_link_libraries(morvek09 PUBLIC win32_console win32_music ZLIB::ZLIB m)

# The 3DS scene of version 0.9 (reader, tracks, renderer, its rasteriser).
# It works on raw 8-bit buffers and needs only the renderer's matrices and
# clipper (render/camera.cpp, render/raster.cpp), which its user links.
file(GLOB SCENE3D_SOURCES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/scene3d/*.cpp)
add_library(scene3d STATIC ${SCENE3D_SOURCES})
target_include_directories(scene3d PUBLIC ${PROJECT_SOURCE_DIR}/scene3d ${PROJECT_SOURCE_DIR}/render)

# morvek09-w32: plays Vendriluk from the files in the folder it is started
# in. Like morvek-w32 it loads "BASS.DLL" at run time from beside itself.
add_executable(morvek09-w32 ${PROJECT_SOURCE_DIR}/engine09/main.cpp)
target_link_libraries(morvek09-w32 PRIVATE scene3d morvek09)
add_dependencies(morvek09-w32 bass)
