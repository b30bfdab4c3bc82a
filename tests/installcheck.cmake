# Installs into a scratch prefix and checks the layout the program expects:
# program, builder, help page and artwork in one folder, and a desktop entry
# naming the installed program. Run by ctest with -DBUILD=<build folder>.
set(prefix "${BUILD}/installcheck")
file(REMOVE_RECURSE "${prefix}")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD}" --prefix "${prefix}"
                RESULT_VARIABLE result OUTPUT_QUIET)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "cmake --install failed: ${result}")
endif()
foreach(file korvanel/korvanel korvanel/korvanel-mkdata "korvanel/help/系统说明.htm"
             korvanel/art/program_icon.svg share/applications/korvanel.desktop)
    if(NOT EXISTS "${prefix}/${file}")
        message(FATAL_ERROR "not installed: ${file}")
    endif()
endforeach()
file(READ "${prefix}/share/applications/korvanel.desktop" entry)
if(NOT entry MATCHES "Exec=\"${prefix}/korvanel/korvanel\"")
    message(FATAL_ERROR "the desktop entry does not start the installed program:\n${entry}")
endif()
# The builder creates the data folder beside the installed program.
execute_process(COMMAND "${prefix}/korvanel/korvanel-mkdata" --admin-password admin
                RESULT_VARIABLE result OUTPUT_QUIET)
if(NOT result EQUAL 0 OR NOT EXISTS "${prefix}/korvanel/lib/用户设置.edb")
    message(FATAL_ERROR "no data folder beside the installed program")
endif()
file(REMOVE_RECURSE "${prefix}")
