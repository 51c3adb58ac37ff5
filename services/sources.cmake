target_sources(snipdrop_game PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/ads/AdJson.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ads/Ads.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ads/AdsManager.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ads/GdprManager.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ads/CrossPromoRegistration.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ads/UtilsAds.cpp
  ${CMAKE_CURRENT_LIST_DIR}/analytics/AdjustManager.cpp
  ${CMAKE_CURRENT_LIST_DIR}/analytics/AnalyticsManager.cpp
  ${CMAKE_CURRENT_LIST_DIR}/analytics/AnalyticsRecords.cpp
  ${CMAKE_CURRENT_LIST_DIR}/analytics/AnalyticsRegistration.cpp
  ${CMAKE_CURRENT_LIST_DIR}/analytics/AttributionEventLog.cpp
  ${CMAKE_CURRENT_LIST_DIR}/analytics/ConfigImport.cpp
  ${CMAKE_CURRENT_LIST_DIR}/analytics/FBManager.cpp
  ${CMAKE_CURRENT_LIST_DIR}/analytics/MmpBaseManager.cpp
  ${CMAKE_CURRENT_LIST_DIR}/analytics/MmpManager.cpp
  ${CMAKE_CURRENT_LIST_DIR}/analytics/RequestManager.cpp
  ${CMAKE_CURRENT_LIST_DIR}/analytics/SdkCallLog.cpp
  ${CMAKE_CURRENT_LIST_DIR}/analytics/TenjinManager.cpp
  ${CMAKE_CURRENT_LIST_DIR}/hub/ABTestingManager.cpp
  ${CMAKE_CURRENT_LIST_DIR}/hub/BaseManager.cpp
  ${CMAKE_CURRENT_LIST_DIR}/hub/BuildKind.cpp
  ${CMAKE_CURRENT_LIST_DIR}/hub/PGConfig.cpp
  ${CMAKE_CURRENT_LIST_DIR}/hub/PGConfigImport.cpp
  ${CMAKE_CURRENT_LIST_DIR}/hub/PGDataManager.cpp
  ${CMAKE_CURRENT_LIST_DIR}/hub/PGManager.cpp
  ${CMAKE_CURRENT_LIST_DIR}/hub/UtcDate.cpp
  ${CMAKE_CURRENT_LIST_DIR}/media/ButtonSound.cpp
  ${CMAKE_CURRENT_LIST_DIR}/media/GameFeedback.cpp
  ${CMAKE_CURRENT_LIST_DIR}/media/I18nElement.cpp
  ${CMAKE_CURRENT_LIST_DIR}/media/I18nManager.cpp
  ${CMAKE_CURRENT_LIST_DIR}/media/I18nNumberedText.cpp
  ${CMAKE_CURRENT_LIST_DIR}/media/I18nResourcesManager.cpp
  ${CMAKE_CURRENT_LIST_DIR}/media/MediaRegistration.cpp
  ${CMAKE_CURRENT_LIST_DIR}/media/NoInternetManager.cpp
  ${CMAKE_CURRENT_LIST_DIR}/media/RateManager.cpp
  ${CMAKE_CURRENT_LIST_DIR}/media/SettingManager.cpp
  ${CMAKE_CURRENT_LIST_DIR}/media/SoundManager.cpp
  ${CMAKE_CURRENT_LIST_DIR}/media/SoundResourcesManager.cpp
  ${CMAKE_CURRENT_LIST_DIR}/media/VibrationManager.cpp
)

# The build kind reaches one file only, so switching it rebuilds little.
if(SNIPDROP_EFFECTIVE_BUILD_KIND STREQUAL "Store")
  set(_snipdrop_store_build 1)
else()
  set(_snipdrop_store_build 0)
endif()
set_source_files_properties(${CMAKE_CURRENT_LIST_DIR}/hub/BuildKind.cpp
  PROPERTIES COMPILE_DEFINITIONS SNIPDROP_STORE_BUILD=${_snipdrop_store_build})
