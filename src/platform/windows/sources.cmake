# SPDX-License-Identifier: GPL-3.0-or-later
target_sources(dimerello_core PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/FramePlacement.h ${CMAKE_CURRENT_LIST_DIR}/FramePlacement.cpp
    ${CMAKE_CURRENT_LIST_DIR}/LargerWindow.h ${CMAKE_CURRENT_LIST_DIR}/LargerWindow.cpp
    ${CMAKE_CURRENT_LIST_DIR}/TitleBarHints.h ${CMAKE_CURRENT_LIST_DIR}/TitleBarHints.cpp
    ${CMAKE_CURRENT_LIST_DIR}/WindowingSystem.h ${CMAKE_CURRENT_LIST_DIR}/WindowingSystem.cpp
    ${CMAKE_CURRENT_LIST_DIR}/WindowsFrame.h ${CMAKE_CURRENT_LIST_DIR}/WindowsFrame.cpp
    ${CMAKE_CURRENT_LIST_DIR}/X11Window.h ${CMAKE_CURRENT_LIST_DIR}/X11Window.cpp)
# The title-bar hints that X11 window managers read; other systems go without them.
find_path(XCB_INCLUDE_DIR xcb/xcb.h)
find_library(XCB_LIBRARY xcb)
if(XCB_INCLUDE_DIR AND XCB_LIBRARY)
    target_include_directories(dimerello_core PRIVATE ${XCB_INCLUDE_DIR})
    target_link_libraries(dimerello_core PRIVATE ${XCB_LIBRARY})
    target_compile_definitions(dimerello_core PRIVATE DIMERELLO_HAVE_XCB=1)
endif()
# The frame that Windows' compositor draws round a window.
if(WIN32)
    target_link_libraries(dimerello_core PRIVATE dwmapi)
endif()
