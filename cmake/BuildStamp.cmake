# Writes the build stamp that the application carries as the resource ":/Stamp/build-stamp.json".
#
#   cmake -DSOURCE_DIR=<tree> -DOUTPUT_DIR=<folder> -P BuildStamp.cmake
#
# Produces <folder>/build-stamp.json (commit, subject, commit time, branch, build time) and
# <folder>/stamp.qrc, the resource description that packs it. It runs at every build but rewrites a file
# only when its content changes; the build time stays as long as the commit, the branch and the
# uncommitted changes (their content, kept as a digest in <folder>/tree-changes) do, so that an
# unchanged tree rebuilds nothing. Outside a git checkout (or without git) the resource holds no stamp
# and the application shows its "unknown" values.

cmake_minimum_required(VERSION 3.25)

set(stamp_file "${OUTPUT_DIR}/build-stamp.json")
set(qrc_file "${OUTPUT_DIR}/stamp.qrc")
set(changes_file "${OUTPUT_DIR}/tree-changes")

function(write_if_changed path content)
    if(EXISTS "${path}")
        file(READ "${path}" existing)
        if(existing STREQUAL content)
            return()
        endif()
    endif()
    file(WRITE "${path}" "${content}")
endfunction()

function(json_string out text)
    string(REPLACE "\\" "\\\\" text "${text}")
    string(REPLACE "\"" "\\\"" text "${text}")
    string(REPLACE "\t" "\\t" text "${text}")
    string(REPLACE "\r" "\\r" text "${text}")
    string(REPLACE "\n" "\\n" text "${text}")
    set(${out} "\"${text}\"" PARENT_SCOPE)
endfunction()

function(git out)
    execute_process(COMMAND "${git_command}" -C "${SOURCE_DIR}" ${ARGN}
        RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_QUIET OUTPUT_STRIP_TRAILING_WHITESPACE)
    if(NOT result EQUAL 0)
        set(git_failed TRUE PARENT_SCOPE)
    endif()
    set(${out} "${output}" PARENT_SCOPE)
endfunction()

file(MAKE_DIRECTORY "${OUTPUT_DIR}")

set(git_failed FALSE)
find_program(git_command git)
if(NOT git_command)
    set(git_failed TRUE)
else()
    # Only a tree that is itself a checkout is stamped, not one unpacked inside another checkout.
    git(top_level rev-parse --show-toplevel)
    if(NOT git_failed)
        file(REAL_PATH "${top_level}" top_level)
        file(REAL_PATH "${SOURCE_DIR}" source_dir)
        if(NOT top_level STREQUAL source_dir)
            set(git_failed TRUE)
        endif()
    endif()
    if(NOT git_failed)
        git(sha rev-parse --short HEAD)
        git(changes status --porcelain)
        git(subject log -1 --format=%s)
        git(committed log -1 --format=%cI)
        git(branch rev-parse --abbrev-ref HEAD)
    endif()
endif()

if(git_failed)
    write_if_changed("${stamp_file}" "")
    write_if_changed("${qrc_file}" "<!DOCTYPE RCC>\n<RCC version=\"1.0\"></RCC>\n")
    return()
endif()

# A digest of what the working tree holds beyond the commit: the changes to tracked files, staged or
# not, and the names and content of untracked files. Git reads the files and hashes them without
# storing anything in the repository. Empty for a clean tree; "unknown" when git could not tell.
set(tree_changes "")
if(NOT changes STREQUAL "")
    string(APPEND sha "+")
    execute_process(
        COMMAND "${git_command}" -C "${SOURCE_DIR}" diff HEAD --binary --no-ext-diff --no-textconv --no-color
        COMMAND "${git_command}" -C "${SOURCE_DIR}" hash-object --stdin
        RESULTS_VARIABLE tracked_results OUTPUT_VARIABLE tracked ERROR_QUIET)
    execute_process(
        COMMAND "${git_command}" -C "${SOURCE_DIR}" -c core.quotePath=false ls-files --others --exclude-standard
        RESULT_VARIABLE untracked_result OUTPUT_VARIABLE untracked ERROR_QUIET)
    # A name that git has to quote cannot be hashed, and leaves the digest unknown.
    execute_process(
        COMMAND "${git_command}" -C "${SOURCE_DIR}" -c core.quotePath=false ls-files --others --exclude-standard
        COMMAND "${git_command}" -C "${SOURCE_DIR}" hash-object --stdin-paths
        RESULTS_VARIABLE untracked_results OUTPUT_VARIABLE untracked_content ERROR_QUIET)
    string(REGEX MATCH "[^0;]" failed "${tracked_results};${untracked_result};${untracked_results}")
    if(failed STREQUAL "")
        string(SHA256 tree_changes "${changes}\n${tracked}\n${untracked}\n${untracked_content}")
    else()
        set(tree_changes "unknown")
    endif()
endif()

json_string(sha_json "${sha}")
json_string(subject_json "${subject}")
json_string(committed_json "${committed}")
json_string(branch_json "${branch}")

# Keep the earlier build time when nothing else changed.
set(built_at "")
if(EXISTS "${stamp_file}")
    file(READ "${stamp_file}" existing)
    string(JSON old_sha ERROR_VARIABLE error GET "${existing}" sha)
    string(JSON old_subject ERROR_VARIABLE error GET "${existing}" subject)
    string(JSON old_committed ERROR_VARIABLE error GET "${existing}" committed)
    string(JSON old_branch ERROR_VARIABLE error GET "${existing}" branch)
    string(JSON old_built_at ERROR_VARIABLE error GET "${existing}" built_at)
    set(old_tree_changes "")
    if(EXISTS "${changes_file}")
        file(READ "${changes_file}" old_tree_changes)
    endif()
    if(old_sha STREQUAL sha AND old_subject STREQUAL subject AND old_committed STREQUAL committed
            AND old_branch STREQUAL branch AND old_tree_changes STREQUAL tree_changes
            AND NOT tree_changes STREQUAL "unknown" AND NOT old_built_at MATCHES "NOTFOUND$")
        set(built_at "${old_built_at}")
    endif()
endif()
if(built_at STREQUAL "")
    string(TIMESTAMP built_at "%Y-%m-%dT%H:%M:%SZ" UTC)
endif()
json_string(built_at_json "${built_at}")

write_if_changed("${stamp_file}" "{
    \"branch\": ${branch_json},
    \"built_at\": ${built_at_json},
    \"committed\": ${committed_json},
    \"sha\": ${sha_json},
    \"subject\": ${subject_json}
}
")
write_if_changed("${changes_file}" "${tree_changes}")
write_if_changed("${qrc_file}" "<!DOCTYPE RCC>
<RCC version=\"1.0\">
    <qresource prefix=\"/Stamp\">
        <file>build-stamp.json</file>
    </qresource>
</RCC>
")
