# find_package(kvQt): the installed plug-ins and the stand-in library.
include(CMakeFindDependencyMacro)
find_dependency(Qt5 5.15 COMPONENTS Core Gui Widgets)
include(${CMAKE_CURRENT_LIST_DIR}/kvQtTargets.cmake)
