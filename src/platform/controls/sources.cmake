# SPDX-License-Identifier: GPL-3.0-or-later
target_sources(dimerello_core PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/AnswerLabel.h ${CMAKE_CURRENT_LIST_DIR}/AnswerLabel.cpp
    ${CMAKE_CURRENT_LIST_DIR}/CancelledTouch.h ${CMAKE_CURRENT_LIST_DIR}/CancelledTouch.cpp
    ${CMAKE_CURRENT_LIST_DIR}/CloseButton.h ${CMAKE_CURRENT_LIST_DIR}/CloseButton.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Dialogs.h ${CMAKE_CURRENT_LIST_DIR}/Dialogs.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PopupMenu.h ${CMAKE_CURRENT_LIST_DIR}/PopupMenu.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Selector.h ${CMAKE_CURRENT_LIST_DIR}/Selector.cpp)
