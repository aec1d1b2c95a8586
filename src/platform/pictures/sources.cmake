# SPDX-License-Identifier: GPL-3.0-or-later
target_sources(dimerello_core PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/Picture.h ${CMAKE_CURRENT_LIST_DIR}/Picture.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PictureIcon.h ${CMAKE_CURRENT_LIST_DIR}/PictureIcon.cpp
    ${CMAKE_CURRENT_LIST_DIR}/RecordedPicture.h ${CMAKE_CURRENT_LIST_DIR}/RecordedPicture.cpp)
