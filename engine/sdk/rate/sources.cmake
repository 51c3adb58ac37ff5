list(APPEND SNIPDROP_SDK_SOURCES ${CMAKE_CURRENT_LIST_DIR}/RateBox.cpp)
list(APPEND SNIPDROP_SDK_DEPS engine_ui engine_prefs engine_platform)
