# The sources of a target are the .cpp files of its folder.
macro(zel_folder_sources variable)
    file(GLOB ${variable} CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
endmacro()

# zel_platform_library(<folder>): libzel<folder>.so. The layers are shared libraries because the daemon and every
# component library must see one registry, one trace level and one set of open databases.
function(zel_platform_library folder)
    zel_folder_sources(sources)
    add_library(zel${folder} SHARED ${sources})
    target_include_directories(zel${folder} PUBLIC ${PROJECT_SOURCE_DIR}/platform)
endfunction()

# zel_server_folder(<folder> [generated sources...]): one folder's share of libzelserver.so.
function(zel_server_folder folder)
    zel_folder_sources(sources)
    add_library(zelserver_${folder} OBJECT ${sources} ${ARGN})
    target_link_libraries(zelserver_${folder} PRIVATE zelserver_headers)
    target_sources(zelserver PRIVATE $<TARGET_OBJECTS:zelserver_${folder}>)
endfunction()
