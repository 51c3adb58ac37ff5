target_sources(snipdrop_game PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/Registration.cpp
  ${CMAKE_CURRENT_LIST_DIR}/levels/ADataManager.cpp
  ${CMAKE_CURRENT_LIST_DIR}/levels/AResourcesManager.cpp
  ${CMAKE_CURRENT_LIST_DIR}/levels/DataManager.cpp
  ${CMAKE_CURRENT_LIST_DIR}/levels/Map.cpp
  ${CMAKE_CURRENT_LIST_DIR}/levels/ResourcesManager.cpp
  ${CMAKE_CURRENT_LIST_DIR}/mechanics/MovablePin.cpp
  ${CMAKE_CURRENT_LIST_DIR}/mechanics/Player.cpp
  ${CMAKE_CURRENT_LIST_DIR}/mechanics/Switches.cpp
  ${CMAKE_CURRENT_LIST_DIR}/mechanics/Traps.cpp
  ${CMAKE_CURRENT_LIST_DIR}/mechanics/Zones.cpp
  ${CMAKE_CURRENT_LIST_DIR}/session/Game.cpp
  ${CMAKE_CURRENT_LIST_DIR}/session/Menus.cpp
  ${CMAKE_CURRENT_LIST_DIR}/session/PGBehaviour.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ui/PressableButton.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ui/Tutorial.cpp
)
