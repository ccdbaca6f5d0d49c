# lumivane_unity(target [ALONE file...]): compiles the target's files in batches. The files named after
# ALONE (relative to the target's source folder) define a file-scope name that another file of the target
# defines too, so they are compiled on their own.
function(lumivane_unity target)
    cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "ALONE")
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 12)
    # GCC takes a batch's files for headers and warns of their file-local types as it would in a header.
    target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
    get_target_property(folder ${target} SOURCE_DIR)
    foreach(file IN LISTS arg_ALONE)
        if(NOT EXISTS ${folder}/${file})
            message(FATAL_ERROR "${target}: no ${folder}/${file}")
        endif()
        set_source_files_properties(${folder}/${file} TARGET_DIRECTORY ${target}
            PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
    endforeach()
endfunction()
