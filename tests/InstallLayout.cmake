# Installs the build into a scratch prefix and checks what lands where.
#   cmake -DBUILD_DIR=<build> -DPREFIX=<scratch> -P InstallLayout.cmake
file(REMOVE_RECURSE ${PREFIX})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${PREFIX}
    RESULT_VARIABLE result OUTPUT_QUIET)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "cmake --install failed: ${result}")
endif()

foreach(file
        bin/lumivane
        libexec/lumivane/lumivane-input-access
        libexec/lumivane/lumivane-key-helper
        share/icons/hicolor/symbolic/apps/lumivane-symbolic.svg
        share/icons/hicolor/scalable/apps/lumivane.svg
        share/applications/lumivane.desktop
        share/lumivane/60-lumivane-i2c.rules
        share/lumivane/70-lumivane-input.rules
        share/lumivane/org.lumivane.activity-log.policy
        share/lumivane/product.json
        share/lumivane/build)
    if(NOT EXISTS ${PREFIX}/${file})
        message(FATAL_ERROR "missing after install: ${file}")
    endif()
endforeach()

# The key helper, installed set-user-id root, is built as such programs are: a position-independent program
# whose relocations are all made, and then made read-only, before it starts, with the stack protector and
# the C library's checked buffer calls in its code.
find_program(READELF readelf)
if(NOT READELF)
    message(FATAL_ERROR "readelf is missing: run scripts/install-deps.sh")
endif()
set(key_helper ${PREFIX}/libexec/lumivane/lumivane-key-helper)
foreach(part header dynamic segments symbols)
    set(option_header -hW)
    set(option_dynamic -dW)
    set(option_segments -lW)
    set(option_symbols --dyn-syms -W)
    execute_process(COMMAND ${READELF} ${option_${part}} ${key_helper} RESULT_VARIABLE result
        OUTPUT_VARIABLE elf_${part} ERROR_VARIABLE elf_errors)
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "readelf cannot read the key helper: ${elf_errors}")
    endif()
endforeach()
foreach(check
        "header;Type: +DYN;is not position-independent"
        "dynamic;\\(FLAGS_1\\)[^\n]* PIE;is not marked position-independent"
        "dynamic;\\(FLAGS\\)[^\n]*BIND_NOW;does not make its relocations before it starts (BIND_NOW)"
        "segments;GNU_RELRO;makes no relocations read-only (GNU_RELRO)"
        "symbols;__stack_chk_fail;has no stack protector")
    list(GET check 0 part)
    list(GET check 1 pattern)
    list(GET check 2 fault)
    if(NOT elf_${part} MATCHES "${pattern}")
        message(FATAL_ERROR "the key helper ${fault}:\n${elf_${part}}")
    endif()
endforeach()
# Where the compiler proves a buffer large enough it calls the unchecked function, so an optimised program
# may hold no checked call at all: every file built into it is checked for the checks and optimisation.
file(READ ${BUILD_DIR}/compile_commands.json commands)
string(JSON count LENGTH "${commands}")
math(EXPR last "${count} - 1")
set(checked 0)
foreach(index RANGE ${last})
    string(JSON source GET "${commands}" ${index} file)
    if(NOT source MATCHES "/src/(KeyHelper|KeyTap)/[^/]+\\.cpp$")
        continue()
    endif()
    string(JSON command GET "${commands}" ${index} command)
    if(NOT command MATCHES " -D_FORTIFY_SOURCE=2 " OR NOT command MATCHES " -O[1-3s] "
            OR NOT command MATCHES " -fstack-protector-strong ")
        message(FATAL_ERROR "${source}, built into the key helper, is built without the buffer checks, "
            "optimisation or the stack protector:\n${command}")
    endif()
    math(EXPR checked "${checked} + 1")
endforeach()
if(checked EQUAL 0)
    message(FATAL_ERROR "the build's compile commands name no file of the key helper")
endif()

# The input-access script installs the key helper this install placed, by its absolute path.
file(READ ${PREFIX}/libexec/lumivane/lumivane-input-access script)
string(FIND "${script}" "helper='${PREFIX}/libexec/lumivane/lumivane-key-helper'" named_helper)
if(script MATCHES "@[A-Z_]+@" OR named_helper EQUAL -1)
    message(FATAL_ERROR "the input-access script does not name the installed key helper:\n${script}")
endif()
# It installs the helper set-user-id root and set-group-id, for the helper to leave root for its account.
string(FIND "${script}" "install -o root -g \"$group\" -m 6755 \"$helper_file\"" helper_mode)
if(helper_mode EQUAL -1)
    message(FATAL_ERROR "the input-access script does not install the key helper with mode 6755:\n${script}")
endif()

file(READ ${PREFIX}/share/applications/lumivane.desktop entry)
foreach(line "MimeType=x-scheme-handler/lumivane;" "Exec=/.*/bin/lumivane %U\n" "Type=Application")
    if(NOT entry MATCHES "${line}")
        message(FATAL_ERROR "the desktop entry lacks ${line}:\n${entry}")
    endif()
endforeach()

# The entry is valid as the desktop reads it, and every file it names is installed: the program where this
# install put it (the prefix given to the install, not the configured one) and the icon in hicolor.
find_program(DESKTOP_FILE_VALIDATE desktop-file-validate)
if(NOT DESKTOP_FILE_VALIDATE)
    message(FATAL_ERROR "desktop-file-validate is missing: run scripts/install-deps.sh")
endif()
execute_process(COMMAND ${DESKTOP_FILE_VALIDATE} ${PREFIX}/share/applications/lumivane.desktop
    RESULT_VARIABLE result OUTPUT_VARIABLE report ERROR_VARIABLE report)
if(NOT result EQUAL 0 OR NOT report STREQUAL "")
    message(FATAL_ERROR "desktop-file-validate finds fault with the entry:\n${report}")
endif()
string(REGEX MATCH "\nExec=([^\n]*)" exec_line "${entry}")
separate_arguments(exec_words UNIX_COMMAND "${CMAKE_MATCH_1}")
list(GET exec_words 0 program)
file(REAL_PATH ${PREFIX}/bin/lumivane installed_program)
if(NOT program STREQUAL installed_program AND NOT program STREQUAL "${PREFIX}/bin/lumivane")
    message(FATAL_ERROR "the entry's Exec names ${program}, not the installed ${PREFIX}/bin/lumivane")
endif()
foreach(key TryExec Icon)
    if(entry MATCHES "\n${key}=([^\n]*)")
        set(named ${CMAKE_MATCH_1})
        if(IS_ABSOLUTE ${named})
            set(found ${named})
        else()
            file(GLOB found ${PREFIX}/share/icons/hicolor/*/apps/${named}.svg ${PREFIX}/share/icons/hicolor/*/apps/${named}.png
                ${PREFIX}/bin/${named})
        endif()
        list(POP_FRONT found found)
        if(NOT found OR NOT EXISTS "${found}")
            message(FATAL_ERROR "the entry's ${key}=${named} names nothing installed")
        endif()
    endif()
endforeach()

# The install lists every file it placed, and nothing else, for the updater to check its folder against.
file(STRINGS ${PREFIX}/share/lumivane/install-manifest listed)
file(GLOB_RECURSE placed LIST_DIRECTORIES false RELATIVE ${PREFIX} ${PREFIX}/*)
list(REMOVE_ITEM placed share/lumivane/install-manifest)
list(SORT placed)
if(NOT placed STREQUAL listed)
    message(FATAL_ERROR "the install manifest lists:\n${listed}\nbut the install placed:\n${placed}")
endif()
