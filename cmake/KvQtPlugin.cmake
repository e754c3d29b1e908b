# Link options of the shared objects the project ships. The loader's work at
# load is its relocations and the pages they write: sections nothing refers
# to are dropped, calls inside an object bind to it at link time, and the
# relative relocations are packed (DT_RELR) where the linker and C library
# know them.
include(CheckLinkerFlag)
check_linker_flag(CXX "-Wl,-z,pack-relative-relocs" KVQT_LINKER_PACKS_RELOCATIONS)

function(kvqt_lean_link target)
  target_link_options(${target} PRIVATE -Wl,-O1 -Wl,--gc-sections -Wl,-Bsymbolic-functions)
  if(KVQT_LINKER_PACKS_RELOCATIONS)
    target_link_options(${target} PRIVATE -Wl,-z,pack-relative-relocs)
  endif()
endfunction()

# kvqt_plugin(<target> SOURCES ... [LIBS ...] [EXPORTS name...]): a plug-in
# module as the host loads it. No "lib" prefix, "d" suffix in debug builds,
# only the named functions visible (GetModuleIntf when none are named),
# -fno-gnu-unique so that dlclose really unloads it, and libwinplat.so found
# in its own folder, in the build tree as when installed.
function(kvqt_plugin target)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS;EXPORTS" ${ARGN})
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
  kvqt_lean_link(${target})
  # The base library's own target of pure virtual slots (vtables refer to it
  # weakly, which pulls nothing from an archive by itself).
  target_link_options(${target} PRIVATE -Wl,--undefined=__cxa_pure_virtual)
  # Only the entry is exported (the standard library's templates that the
  # plug-in instantiates would be too, each a symbol the loader must look up):
  # when the plug-in is what loads the stand-in, a reference of the stand-in's
  # bound to one of them would make the loader keep the plug-in mapped for good.
  if(NOT ARG_EXPORTS)
    set(ARG_EXPORTS GetModuleIntf)
  endif()
  list(JOIN ARG_EXPORTS "; " exports)
  set(script ${CMAKE_CURRENT_BINARY_DIR}/${target}.exports)
  file(CONFIGURE OUTPUT ${script} CONTENT "{ global: ${exports}; local: *; };\n")
  target_link_options(${target} PRIVATE -Wl,--version-script=${script})
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${script})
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
