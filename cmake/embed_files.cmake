# sync_embed_files(target name file...): compiles the files into `target` as
#   std::span<const service::EmbeddedFile> <Name>()  (declared in service/embedded_file.h)
# where each entry holds the file's name (without folders) and bytes. Regenerated when a file
# changes.
set(SYNC_EMBED_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/embed_files_run.cmake)

function(sync_embed_files target function_name)
  set(output ${CMAKE_CURRENT_BINARY_DIR}/generated/${function_name}.cc)
  add_custom_command(
    OUTPUT ${output}
    COMMAND ${CMAKE_COMMAND} -DOUTPUT=${output} -DFUNCTION=${function_name}
            "-DFILES=${ARGN}" -P ${SYNC_EMBED_SCRIPT}
    DEPENDS ${ARGN} ${SYNC_EMBED_SCRIPT}
    COMMENT "Embedding ${function_name}"
    VERBATIM)
  target_sources(${target} PRIVATE ${output})
endfunction()
