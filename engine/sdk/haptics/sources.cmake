list(APPEND SDK_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/Haptics.cpp
  ${CMAKE_CURRENT_LIST_DIR}/HapticPatterns.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SdlControllerRumble.cpp)
list(APPEND SDK_DEPS PkgConfig::SDL2)
