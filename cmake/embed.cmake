# tolvin_embed(<target> <input file> <accessor function> [SIZE <bytes>] [DEPENDS <files>...])
# Embeds a binary file into <target> as a byte array with one accessor,
# std::span<const std::uint8_t> <function>(), regenerated when the file
# changes. With SIZE the build fails unless the file has exactly that size.
function(tolvin_embed target input function)
  cmake_parse_arguments(EMBED "" "SIZE" "DEPENDS" ${ARGN})
  get_filename_component(stem ${input} NAME_WE)
  set(cpp ${CMAKE_BINARY_DIR}/embedded/${function}.cpp)
  set(size_arg "")
  if(DEFINED EMBED_SIZE)
    set(size_arg -DSIZE=${EMBED_SIZE})
  endif()
  add_custom_command(
    OUTPUT ${cpp}
    COMMAND ${CMAKE_COMMAND} -DINPUT=${input} -DOUTPUT=${cpp} -DFUNCTION=${function} ${size_arg}
            -P ${PROJECT_SOURCE_DIR}/cmake/embed_blob.cmake
    DEPENDS ${input} ${PROJECT_SOURCE_DIR}/cmake/embed_blob.cmake ${EMBED_DEPENDS}
    COMMENT "Embedding ${stem}"
    VERBATIM)
  target_sources(${target} PRIVATE ${cpp})
endfunction()
