# An incremental Ninja build keeps a target's old list of moc'd files when a header is added to or
# removed from a globbed source list, and the link then fails on missing meta-object code. When the
# list of sources changes, drop the moc step's timestamp so that it runs again.
function(lumivane_autogen_follows_sources target)
    get_target_property(sources ${target} SOURCES)
    list(SORT sources)
    string(JOIN "\n" content ${sources})
    set(list_file ${CMAKE_CURRENT_BINARY_DIR}/${target}_sources.txt)
    set(previous "")
    if(EXISTS ${list_file})
        file(READ ${list_file} previous)
    endif()
    if(NOT previous STREQUAL content)
        file(WRITE ${list_file} "${content}")
        file(REMOVE ${CMAKE_CURRENT_BINARY_DIR}/${target}_autogen/timestamp)
    endif()
endfunction()
