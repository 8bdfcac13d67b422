# frostrun_embed_files(TARGET NAME DIR): every *.glsl file in DIR becomes a constant string in the
# generated header "<NAME>.hpp" (namespace fr::<NAME>, the file name with dots as underscores:
# sky.vert.glsl -> fr::<NAME>::sky_vert), so the shaders are edited as files and still ship inside
# the executable. The files are read at build time: editing one rebuilds only its users.
#
# Run as a script (cmake -P) it writes the header and source; the function sets that step up.
function(frostrun_embed_files target name dir)
  file(GLOB files CONFIGURE_DEPENDS ${dir}/*.glsl)
  if(NOT files)
    message(FATAL_ERROR "frostrun_embed_files: no .glsl files in ${dir}")
  endif()
  set(out_dir ${CMAKE_CURRENT_BINARY_DIR}/embedded)
  set(out ${out_dir}/${name})
  add_custom_command(
    OUTPUT ${out}.hpp ${out}.cpp
    COMMAND ${CMAKE_COMMAND} -DEMBED_NAME=${name} -DEMBED_OUT=${out} -DEMBED_DIR=${dir}
            -P ${CMAKE_CURRENT_FUNCTION_LIST_FILE}
    DEPENDS ${files} ${CMAKE_CURRENT_FUNCTION_LIST_FILE}
    COMMENT "Embedding ${name}"
    VERBATIM)
  target_sources(${target} PRIVATE ${out}.cpp ${out}.hpp)
  target_include_directories(${target} PRIVATE ${out_dir})
endfunction()

if(CMAKE_SCRIPT_MODE_FILE AND EMBED_OUT)
  set(header "// Generated from the .glsl files by cmake/embed_files.cmake; do not edit.\n#pragma once\n\nnamespace fr::${EMBED_NAME} {\n\n")
  set(source "// Generated from the .glsl files by cmake/embed_files.cmake; do not edit.\n#include \"${EMBED_NAME}.hpp\"\n\nnamespace fr::${EMBED_NAME} {\n\n")
  file(GLOB files ${EMBED_DIR}/*.glsl)
  list(SORT files)
  foreach(file ${files})
    get_filename_component(base ${file} NAME)
    string(REGEX REPLACE "\\.glsl$" "" id ${base})
    string(MAKE_C_IDENTIFIER ${id} id)
    file(READ ${file} text)
    string(FIND "${text}" ")glsl\"" clash)
    if(NOT clash EQUAL -1)
      message(FATAL_ERROR "${file} holds the text )glsl\" that ends the embedded string")
    endif()
    string(APPEND header "extern const char ${id}[];  // ${base}\n")
    string(APPEND source "const char ${id}[] = R\"glsl(${text})glsl\";\n\n")
  endforeach()
  string(APPEND header "\n}  // namespace fr::${EMBED_NAME}\n")
  string(APPEND source "}  // namespace fr::${EMBED_NAME}\n")
  # Only touch the files when they change, so an unchanged shader set rebuilds nothing.
  foreach(kind hpp cpp)
    if(kind STREQUAL "hpp")
      set(content "${header}")
    else()
      set(content "${source}")
    endif()
    set(old "")
    if(EXISTS ${EMBED_OUT}.${kind})
      file(READ ${EMBED_OUT}.${kind} old)
    endif()
    if(NOT old STREQUAL content)
      file(WRITE ${EMBED_OUT}.${kind} "${content}")
    endif()
  endforeach()
endif()
