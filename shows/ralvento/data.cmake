# The show's script and data pack, made into this build folder where the
# program is started: "ralvento.plg" from the source script, "ralvento.dat"
# packed from what our tools write (pictures, fonts, meshes, the hall with
# its lightmaps and camera path) plus the committed video clip.
set(RALVENTO_SRC ${CMAKE_CURRENT_SOURCE_DIR})
set(RALVENTO_OUT ${CMAKE_CURRENT_BINARY_DIR})
set(RALVENTO_PACK ${RALVENTO_OUT}/pack)

add_custom_command(OUTPUT ${RALVENTO_OUT}/ralvento.plg
  COMMAND ${CMAKE_COMMAND} -E copy ${RALVENTO_SRC}/ralvento.plg ${RALVENTO_OUT}/ralvento.plg
  DEPENDS ${RALVENTO_SRC}/ralvento.plg)

add_custom_command(OUTPUT ${RALVENTO_OUT}/ralvento.dat
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${RALVENTO_PACK}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${RALVENTO_PACK}
  COMMAND showpics ${RALVENTO_PACK}
  COMMAND ${CMAKE_COMMAND} -E copy ${RALVENTO_PACK}/part5.png ${RALVENTO_PACK}/bump.png
  COMMAND fontwrite ${RALVENTO_PACK}/small.fnt 2
  COMMAND fontwrite ${RALVENTO_PACK}/big.fnt 4
  COMMAND meshwrite torus 110 14 ${RALVENTO_PACK}/torus.vec
  COMMAND meshwrite knot 110 10 ${RALVENTO_PACK}/knot.vec
  COMMAND bspwrite ${RALVENTO_SRC}/hall.txt ${RALVENTO_PACK} hall.b3d 0
  COMMAND camwrite ${RALVENTO_SRC}/hall.cam ${RALVENTO_PACK}/hall.key
  COMMAND ${CMAKE_COMMAND} -E copy ${RALVENTO_SRC}/data/clip.m1v ${RALVENTO_PACK}/clip.m1v
  COMMAND datpack ${RALVENTO_OUT}/ralvento.dat ${RALVENTO_PACK}
  DEPENDS showpics fontwrite meshwrite bspwrite camwrite datpack
          ${RALVENTO_SRC}/hall.txt ${RALVENTO_SRC}/hall.cam ${RALVENTO_SRC}/data/clip.m1v)

add_custom_target(ralvento_data ALL DEPENDS ${RALVENTO_OUT}/ralvento.plg ${RALVENTO_OUT}/ralvento.dat)
