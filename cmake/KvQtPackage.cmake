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

# The host author's documents: the README with the pages it links (docs/, and
# the wrappers' lists, installed where the links find them), the member
# reference and the value type names (made by tools/CMakeLists.txt), and the
# sample host's source, which builds on its own against the kit.
set(KVQT_INSTALL_DOCDIR ${CMAKE_INSTALL_DATAROOTDIR}/doc/kvQt)
set(KVQT_MEMBER_REFERENCE ${CMAKE_BINARY_DIR}/doc/member_reference.txt)
set(KVQT_VALUE_TYPE_NAMES ${CMAKE_BINARY_DIR}/doc/value_type_names.txt)
# Generated with them: the names of the value copies a host may always free
# (kvQtHostObjects.h includes it).
set(KVQT_VALUE_COPIES_HEADER ${CMAKE_BINARY_DIR}/include/kvQtValueCopies.h)
install(FILES ${KVQT_VALUE_COPIES_HEADER} DESTINATION ${KVQT_INSTALL_INCLUDEDIR})
install(FILES ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/QT_PRIVATE_LAYOUTS.md
              ${KVQT_MEMBER_REFERENCE} ${KVQT_VALUE_TYPE_NAMES}
        DESTINATION ${KVQT_INSTALL_DOCDIR})
install(DIRECTORY ${PROJECT_SOURCE_DIR}/docs/ DESTINATION ${KVQT_INSTALL_DOCDIR}/docs FILES_MATCHING PATTERN "*.md")
install(FILES ${PROJECT_SOURCE_DIR}/wrappers/UNMADE_MEMBERS.md ${PROJECT_SOURCE_DIR}/wrappers/QT5_DIFFERENCES_AND_GUARDS.md
        DESTINATION ${KVQT_INSTALL_DOCDIR}/wrappers)
install(FILES ${PROJECT_SOURCE_DIR}/wrappers/guards/GUARD_LIMITS.md DESTINATION ${KVQT_INSTALL_DOCDIR}/wrappers/guards)
install(FILES ${PROJECT_SOURCE_DIR}/tools/sample_host/main.cpp
              ${PROJECT_SOURCE_DIR}/tools/sample_host/CMakeLists.txt
        DESTINATION ${KVQT_INSTALL_DOCDIR}/sample_host)
