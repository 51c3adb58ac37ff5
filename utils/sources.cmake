target_sources(utils PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/BezierCurve.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ColorUtility.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ExtensionMethods.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PGEnumExtensions.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PgGameObjectExtensions.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PgFloatExtensions.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PgIntegerExtensions.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PgRectTransformExtensions.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PgStringExtensions.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PGTransformExtensions.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Utf8Text.cpp
  ${CMAKE_CURRENT_LIST_DIR}/UtilsEase.cpp
)
