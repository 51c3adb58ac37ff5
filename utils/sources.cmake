target_sources(utils PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/BezierCurve.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PgGameObjectExtensions.cpp
)
