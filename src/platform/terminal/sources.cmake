# SPDX-License-Identifier: GPL-3.0-or-later
target_sources(dimerello_core PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/CommandLine.h ${CMAKE_CURRENT_LIST_DIR}/CommandLine.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Language.h ${CMAKE_CURRENT_LIST_DIR}/Language.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ReplyOutput.h ${CMAKE_CURRENT_LIST_DIR}/ReplyOutput.cpp)
set_source_files_properties(${CMAKE_CURRENT_LIST_DIR}/CommandLine.cpp PROPERTIES
    COMPILE_DEFINITIONS DIMERELLO_VERSION="${PROJECT_VERSION}")
