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

# morvek09-w32 joins here as its glue and driver are written: the same
# pattern, a library of its glue plus its program.cpp, linked with the
# version 0.9 objects and the Win32 glue above.
