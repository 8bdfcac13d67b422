# The browser build's page: index.html, index.js and index.wasm with the game's data packed in, staged
# with the manifest, the icons and the offline worker into FROSTRUN_WEB_PAGE_DIR (only the page's own
# files, so what is served is exactly the game and never this build tree).
set(FROSTRUN_FONT /usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf CACHE FILEPATH "The interface font")
if(NOT EXISTS ${FROSTRUN_FONT})
  message(FATAL_ERROR "The interface font ${FROSTRUN_FONT} is missing (scripts/setup installs it)")
endif()

set(FROSTRUN_WEB_PAGE_DIR ${CMAKE_BINARY_DIR}/page CACHE PATH "Where the page's files are staged")
find_program(FROSTRUN_NODE NAMES node nodejs REQUIRED)
find_package(Python3 REQUIRED COMPONENTS Interpreter)

# Only the outlines of the characters the game bakes go into the download.
set(web_font ${CMAKE_BINARY_DIR}/font/DejaVuSans-Bold.ttf)
add_custom_command(OUTPUT ${web_font}
    COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tools/font/subset_font.py ${FROSTRUN_FONT} ${web_font}
    DEPENDS ${CMAKE_SOURCE_DIR}/tools/font/subset_font.py ${FROSTRUN_FONT}
    COMMENT "Keeping the font's outlines the game bakes")
add_custom_target(frostrun_web_font DEPENDS ${web_font})

# The data folder as the download carries it: the scene files without their indentation.
set(web_data ${CMAKE_BINARY_DIR}/web-data)
set(web_data_stamp ${CMAKE_BINARY_DIR}/web-data.stamp)
file(GLOB_RECURSE web_data_sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/data/*)
add_custom_command(OUTPUT ${web_data_stamp}
    COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tools/web/pack_data.py ${CMAKE_SOURCE_DIR}/data ${web_data}
    COMMAND ${CMAKE_COMMAND} -E touch ${web_data_stamp}
    DEPENDS ${CMAKE_SOURCE_DIR}/tools/web/pack_data.py ${web_data_sources}
    COMMENT "Packing the data folder for the download")
add_custom_target(frostrun_web_data DEPENDS ${web_data_stamp})

set(web_dir ${CMAKE_SOURCE_DIR}/src/hosts/web)
add_executable(frostrun_web ${web_dir}/main.cpp)
target_link_libraries(frostrun_web PRIVATE fr_web)
set_target_properties(frostrun_web PROPERTIES OUTPUT_NAME index SUFFIX .html)
# stb's font code is compiled here, as it is not in this compiler's libraries; it is not ours to warn about.
set_source_files_properties(${web_dir}/stb_truetype.cpp PROPERTIES COMPILE_OPTIONS -w)

set(shell ${web_dir}/shell.html)
target_link_options(frostrun_web PRIVATE
    -sENVIRONMENT=web
    -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2
    -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=33554432
    -sEXIT_RUNTIME=0
    # The small allocator: a frame allocates little, and the download is 8 KB lighter.
    -sMALLOC=emmalloc
    -sMINIFY_HTML=0
    -sEXPORTED_FUNCTIONS=_main,_malloc,_free,_fr_web_state,_fr_web_object,_fr_web_control,_fr_web_layout,_fr_web_log_count,_fr_web_save
    -sEXPORTED_RUNTIME_METHODS=ccall,UTF8ToString,FS,addRunDependency,removeRunDependency
    "SHELL:--shell-file ${shell}"
    "SHELL:--embed-file ${web_data}@/data"
    "SHELL:--embed-file ${web_font}@/data/fonts/DejaVuSans-Bold.ttf")
add_dependencies(frostrun_web frostrun_web_font frostrun_web_data)
set_property(TARGET frostrun_web APPEND PROPERTY LINK_DEPENDS ${shell} ${web_font})

# The packed data is read at link time; relink when any of it changes.
set_property(TARGET frostrun_web APPEND PROPERTY LINK_DEPENDS ${web_data_sources} ${web_data_stamp})

# The page's files, with the offline worker named for this build's content; run on every build (it
# rewrites only what changed, so unchanged files keep their validators).
add_custom_target(frostrun_web_page ALL
    COMMAND ${FROSTRUN_NODE} ${web_dir}/stage.mjs --from ${CMAKE_BINARY_DIR} --to ${FROSTRUN_WEB_PAGE_DIR}
    COMMENT "Staging the page into ${FROSTRUN_WEB_PAGE_DIR}"
    VERBATIM)
add_dependencies(frostrun_web_page frostrun_web)
