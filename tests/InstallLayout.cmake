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
        share/icons/hicolor/symbolic/apps/lumivane-symbolic.svg
        share/applications/lumivane.desktop
        share/lumivane/60-lumivane-i2c.rules
        share/lumivane/70-lumivane-input.rules
        share/lumivane/org.lumivane.activity-log.policy)
    if(NOT EXISTS ${PREFIX}/${file})
        message(FATAL_ERROR "missing after install: ${file}")
    endif()
endforeach()

file(READ ${PREFIX}/share/applications/lumivane.desktop entry)
foreach(line "MimeType=x-scheme-handler/lumivane;" "Exec=/.*/bin/lumivane %U\n" "Type=Application")
    if(NOT entry MATCHES "${line}")
        message(FATAL_ERROR "the desktop entry lacks ${line}:\n${entry}")
    endif()
endforeach()
