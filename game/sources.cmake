target_sources(snipdrop_game PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/levels/ADataManager.cpp
  ${CMAKE_CURRENT_LIST_DIR}/levels/DataManager.cpp
  ${CMAKE_CURRENT_LIST_DIR}/session/PGBehaviour.cpp
)
