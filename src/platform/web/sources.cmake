# SPDX-License-Identifier: GPL-3.0-or-later
target_sources(dimerello_core PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/WebPage.h ${CMAKE_CURRENT_LIST_DIR}/WebPage.cpp)
