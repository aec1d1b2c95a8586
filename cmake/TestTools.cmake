# SPDX-License-Identifier: GPL-3.0-or-later
# Tests that need programs from outside the build (a virtual X server, validators, the
# Debian packaging tools). Configuring never fails for want of them: a test whose programs
# are missing is still registered, and fails with a message that names them and the
# command that installs them.

# dimerello_add_tool_test(<name> NEEDS <program>=<Debian package>... COMMAND <command>...)
# A need given as an absolute path is a file, such as a Qt plugin, rather than a program.
function(dimerello_add_tool_test name)
    cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "NEEDS;COMMAND")
    set(missing_programs)
    set(missing_packages)
    foreach(need IN LISTS arg_NEEDS)
        string(REPLACE "=" ";" need "${need}")
        list(GET need 0 program)
        list(GET need 1 package)
        if(IS_ABSOLUTE ${program})
            set(found FALSE)
            if(EXISTS ${program})
                set(found TRUE)
            endif()
        else()
            find_program(DIMERELLO_TOOL_${program} ${program})
            set(found ${DIMERELLO_TOOL_${program}})
        endif()
        if(NOT found)
            list(APPEND missing_programs ${program})
            list(APPEND missing_packages ${package})
        endif()
    endforeach()
    if(missing_programs)
        list(REMOVE_DUPLICATES missing_packages)
        list(JOIN missing_programs ", " programs)
        list(JOIN missing_packages " " packages)
        add_test(NAME ${name} COMMAND ${CMAKE_COMMAND}
            "-DTEST=${name}" "-DPROGRAMS=${programs}" "-DPACKAGES=${packages}"
            -P ${PROJECT_SOURCE_DIR}/cmake/MissingTool.cmake)
    else()
        add_test(NAME ${name} COMMAND ${arg_COMMAND})
    endif()
endfunction()
