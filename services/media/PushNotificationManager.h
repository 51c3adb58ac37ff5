#pragma once

#include <string>

#include "services/hub/BaseManager.h"

/// Answers session analytics' notification-status question. This platform has no push
/// notifications: the status is "" and deleting a scheduled one does nothing.
class PushNotificationManager : public BaseManager {
 public:
  std::string GetStatus() const { return ""; }
  void DeleteNotification(const std::string&) {}
};
