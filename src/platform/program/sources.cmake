# SPDX-License-Identifier: GPL-3.0-or-later
target_sources(dimerello_core PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/Application.h ${CMAKE_CURRENT_LIST_DIR}/Application.cpp
    ${CMAKE_CURRENT_LIST_DIR}/StartupWarmUp.h ${CMAKE_CURRENT_LIST_DIR}/StartupWarmUp.cpp)
# Fontconfig, where the system has it, gets ready beside the start (StartupWarmUp).
find_package(Fontconfig)
if(Fontconfig_FOUND)
    target_link_libraries(dimerello_core PRIVATE Fontconfig::Fontconfig)
    target_compile_definitions(dimerello_core PRIVATE DIMERELLO_HAVE_FONTCONFIG=1)
endif()
