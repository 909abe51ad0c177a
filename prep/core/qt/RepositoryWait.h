#pragma once
// A Repository command of the main window, for the life of a scope: the busy
// cursor, and the windows kept drawn while the command waits on this thread
// for another program to leave the Repository folder.
#include <chrono>
#include <functional>

#include "platform/qt/BusyCursor.h"

namespace prep {

class RepositoryWaitScope {
 public:
  RepositoryWaitScope();
  ~RepositoryWaitScope();
  RepositoryWaitScope(const RepositoryWaitScope&) = delete;
  RepositoryWaitScope& operator=(const RepositoryWaitScope&) = delete;

 private:
  platform::BusyCursor busy_;
  std::function<void(std::chrono::milliseconds)> previous_;
};

}  // namespace prep
