# The browser build's page: index.html, index.js and index.wasm with the game's data packed in.
set(FROSTRUN_FONT /usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf CACHE FILEPATH "The interface font")
if(NOT EXISTS ${FROSTRUN_FONT})
  message(FATAL_ERROR "The interface font ${FROSTRUN_FONT} is missing (scripts/setup installs it)")
endif()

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
    -sMINIFY_HTML=0
    -sEXPORTED_FUNCTIONS=_main,_malloc,_free,_fr_web_state,_fr_web_object,_fr_web_control,_fr_web_layout,_fr_web_log_count,_fr_web_save
    -sEXPORTED_RUNTIME_METHODS=ccall,UTF8ToString,FS,addRunDependency,removeRunDependency
    "SHELL:--shell-file ${shell}"
    "SHELL:--embed-file ${CMAKE_SOURCE_DIR}/data@/data"
    "SHELL:--embed-file ${FROSTRUN_FONT}@/data/fonts/DejaVuSans-Bold.ttf")
set_property(TARGET frostrun_web APPEND PROPERTY LINK_DEPENDS ${shell})

# The packed data is read at link time; relink when any of it changes.
file(GLOB_RECURSE data_files CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/data/*)
set_property(TARGET frostrun_web APPEND PROPERTY LINK_DEPENDS ${data_files})
