target_sources(snipdrop_game PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/ads/AdsManager.cpp
  ${CMAKE_CURRENT_LIST_DIR}/hub/BaseManager.cpp
  ${CMAKE_CURRENT_LIST_DIR}/hub/PGManager.cpp
  ${CMAKE_CURRENT_LIST_DIR}/media/SettingManager.cpp
)
