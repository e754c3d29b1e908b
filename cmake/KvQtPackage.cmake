# What a host uses: the two plug-ins with libwinplat.so beside them, the public
# headers (include/kvqt) and the stand-in's headers, and a CMake package
# (find_package(kvQt)) with the targets kvQt::winplat, kvQt::kvQtProxy and
# kvQt::kvQtWrappers. Inside this project the same names are aliases.
include(GNUInstallDirs)
set(KVQT_INSTALL_PLUGINDIR ${CMAKE_INSTALL_LIBDIR}/kvqt)
set(KVQT_INSTALL_INCLUDEDIR ${CMAKE_INSTALL_INCLUDEDIR}/kvqt)

foreach(target winplat kvQtProxy kvQtWrappers)
  add_library(kvQt::${target} ALIAS ${target})
endforeach()

target_include_directories(winplat INTERFACE
  $<INSTALL_INTERFACE:${KVQT_INSTALL_INCLUDEDIR}/platform> $<INSTALL_INTERFACE:${KVQT_INSTALL_INCLUDEDIR}>)

install(TARGETS winplat kvQtProxy kvQtWrappers EXPORT kvQtTargets
  LIBRARY DESTINATION ${KVQT_INSTALL_PLUGINDIR})
install(DIRECTORY ${PROJECT_SOURCE_DIR}/include/kvqt/ DESTINATION ${KVQT_INSTALL_INCLUDEDIR})
install(DIRECTORY ${PROJECT_SOURCE_DIR}/platform/include/ DESTINATION ${KVQT_INSTALL_INCLUDEDIR}/platform)
install(EXPORT kvQtTargets NAMESPACE kvQt:: DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/kvQt)
install(FILES ${CMAKE_CURRENT_LIST_DIR}/kvQtConfig.cmake DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/kvQt)
