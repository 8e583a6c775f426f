# orvex_add_release(<name> <code>)
#   Builds the engine library orvex_engine_<code> from every engine source,
#   compiled with ORVEX_RELEASE=<code>, and the program orvex-<name>.
#   Sources are globbed so that adding a file needs no edit here.
function(orvex_add_release name code)
  file(GLOB engine_sources CONFIGURE_DEPENDS
    ${CMAKE_SOURCE_DIR}/core/*.cpp
    ${CMAKE_SOURCE_DIR}/tablebase/*.cpp
    ${CMAKE_SOURCE_DIR}/driver/*.cpp
    ${CMAKE_SOURCE_DIR}/releases/*/*.cpp)
  list(FILTER engine_sources EXCLUDE REGEX ".*/driver/main\\.cpp$")
  set(lib orvex_engine_${code})
  add_library(${lib} STATIC ${engine_sources})
  target_include_directories(${lib} PUBLIC ${CMAKE_SOURCE_DIR})
  target_compile_definitions(${lib} PUBLIC ORVEX_RELEASE=${code})
  target_compile_options(${lib} PRIVATE ${ORVEX_WARNINGS})
  target_link_libraries(${lib} PUBLIC orvex_platform)

  set(exe orvex-${name})
  add_executable(${exe} ${CMAKE_SOURCE_DIR}/driver/main.cpp)
  target_compile_options(${exe} PRIVATE ${ORVEX_WARNINGS})
  target_link_libraries(${exe} PRIVATE ${lib})
endfunction()
