# SPDX-License-Identifier: GPL-3.0-or-later
target_sources(dimerello_core PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/Voice.h ${CMAKE_CURRENT_LIST_DIR}/Voice.cpp
    ${CMAKE_CURRENT_LIST_DIR}/VoiceEngine.h)
# Each system's own speech: Windows' (SAPI), speech-dispatcher elsewhere.
if(WIN32)
    target_sources(dimerello_core PRIVATE ${CMAKE_CURRENT_LIST_DIR}/VoiceWindows.cpp)
    target_link_libraries(dimerello_core PRIVATE ole32 sapi)
else()
    find_package(Qt6 REQUIRED COMPONENTS DBus)
    target_sources(dimerello_core PRIVATE ${CMAKE_CURRENT_LIST_DIR}/VoiceLinux.cpp
        ${CMAKE_CURRENT_LIST_DIR}/SpeechDispatcher.h ${CMAKE_CURRENT_LIST_DIR}/SpeechDispatcher.cpp)
    target_link_libraries(dimerello_core PRIVATE Qt6::DBus)
endif()
