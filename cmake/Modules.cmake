# uc_module(NAME DIR <target_link_libraries arguments>)
# One static library per folder, built from every .cpp in it; a folder that holds only
# headers becomes an INTERFACE library, so a piece can start as headers and grow sources.
# Every module is also listed in the global property UC_MODULES, which the test and benchmark
# binaries link whole, so a new module's tests link without editing those lists.
# A folder that holds other modules' folders (game/, services/) takes only its own files.
function(uc_module name dir)
  set_property(GLOBAL APPEND PROPERTY UC_MODULES ${name})
  if(dir STREQUAL "game" OR dir STREQUAL "services")
    file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${dir}/*.cpp)
  else()
    file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${dir}/*.cpp)
  endif()
  if(srcs)
    add_library(${name} STATIC ${srcs})
    target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
    target_link_libraries(${name} ${ARGN})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${CMAKE_SOURCE_DIR})
    string(REPLACE "PUBLIC" "INTERFACE" args "${ARGN}")
    list(FILTER args EXCLUDE REGEX "^PRIVATE$")
    target_link_libraries(${name} ${args})
  endif()
endfunction()
