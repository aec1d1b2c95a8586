# SPDX-License-Identifier: GPL-3.0-or-later
# Reads NEWS, where what changed in each version is written once, newest first:
#
#   Version 1.0.1                  (a heading, underlined; an earlier version's heading
#   =============                   ends in ", YYYY-MM-DD", the day it was released)
#
#   - an item, in English, that may go on
#     over several lines
#
#   In italiano:
#
#   - the same item in Italian
#
# news_read(PREFIX) sets PREFIX_VERSIONS, and for each version V: PREFIX_V_DATE (empty for
# the newest, which is dated by its commit), PREFIX_V_EN and PREFIX_V_IT, the items as lists.
function(news_read prefix)
    file(READ ${PROJECT_SOURCE_DIR}/NEWS news)
    if(news MATCHES ";")
        message(FATAL_ERROR "NEWS: a semicolon cannot be read here; write another sign")
    endif()
    string(REPLACE "\n" ";" lines "${news}")
    set(versions)
    set(version "")
    set(item "")
    set(language EN)
    macro(end_item)
        if(NOT item STREQUAL "")
            list(APPEND ${prefix}_${version}_${language} "${item}")
            set(item "")
        endif()
    endmacro()
    foreach(line IN LISTS lines)
        if(line MATCHES "^Version ([0-9.]+)(, ([0-9]+-[0-9]+-[0-9]+))?$")
            end_item()
            set(version ${CMAKE_MATCH_1})
            list(APPEND versions ${version})
            set(${prefix}_${version}_DATE "${CMAKE_MATCH_3}")
            set(${prefix}_${version}_EN)
            set(${prefix}_${version}_IT)
            set(language EN)
        elseif(line MATCHES "^=+$" OR line STREQUAL "")
            end_item()
        elseif(line STREQUAL "In italiano:")
            end_item()
            set(language IT)
        elseif(line MATCHES "^- (.*)$")
            end_item()
            set(item "${CMAKE_MATCH_1}")
        elseif(line MATCHES "^  +(.*)$" AND NOT item STREQUAL "")
            string(APPEND item " ${CMAKE_MATCH_1}")
        else()
            message(FATAL_ERROR "NEWS: cannot read this line: ${line}")
        endif()
    endforeach()
    end_item()
    list(GET versions 0 newest)
    if(NOT newest STREQUAL PROJECT_VERSION)
        message(FATAL_ERROR "NEWS does not say what is new in version ${PROJECT_VERSION}")
    endif()
    foreach(version IN LISTS versions)
        if(NOT ${prefix}_${version}_EN OR NOT ${prefix}_${version}_IT)
            message(FATAL_ERROR "NEWS: version ${version} needs its items in English and in Italian")
        endif()
        foreach(part DATE EN IT)
            set(${prefix}_${version}_${part} "${${prefix}_${version}_${part}}" PARENT_SCOPE)
        endforeach()
    endforeach()
    set(${prefix}_VERSIONS ${versions} PARENT_SCOPE)
endfunction()
