# kvqt_plugin(<target> SOURCES ...): a plug-in module as the host loads it.
# No "lib" prefix, "d" suffix in debug builds, only GetModuleIntf visible,
# -fno-gnu-unique so that dlclose really unloads it, and libwinplat.so found
# in its own folder, in the build tree as when installed.
function(kvqt_plugin target)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_library(${target} MODULE ${ARG_SOURCES})
  set_target_properties(${target} PROPERTIES
    PREFIX ""
    DEBUG_POSTFIX "d"
    CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON
    LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/plugins
    BUILD_WITH_INSTALL_RPATH ON
    INSTALL_RPATH "$ORIGIN")
  target_compile_options(${target} PRIVATE -fno-gnu-unique)
  target_link_options(${target} PRIVATE -Wl,--no-undefined -Wl,-z,defs)
  target_link_libraries(${target} PRIVATE winplat ${ARG_LIBS})
endfunction()

# Internal static code compiled into plug-ins: hidden, position independent.
function(kvqt_internal_library target)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_library(${target} STATIC ${ARG_SOURCES})
  set_target_properties(${target} PROPERTIES
    CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON)
  target_compile_options(${target} PRIVATE -fno-gnu-unique)
  target_link_libraries(${target} PUBLIC winplat ${ARG_LIBS})
endfunction()
