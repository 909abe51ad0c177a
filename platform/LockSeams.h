#pragma once
// Seams of the lock code for tests, kept out of the locks' own headers: the
// program never sets them. A test sets one, runs the code and resets it.
#include <functional>
#include <string>

namespace platform {

// When set, each TryLockDescriptor first asks it; a non-zero answer is taken
// as the errno of a refused lock (a file system that keeps no locks, say).
extern std::function<int(int fd)> InjectedLockFailure;

// When set, THolderLock calls it right before each file it makes and each
// rename, link or unlink it does in the lock's folder, between looking at a
// name and acting on it: the moment another copy may act on the same name.
extern std::function<void()> BeforeHolderLockAct;

// When set, a start waiting for its turn at a lock's name asks it at each
// step of the wait instead of the clock: true waits on, false ends the wait
// as when its time is up.
extern std::function<bool()> WhileWaitingForTurn;

// When set, the kernel's list of locks (/proc/locks) is passed through it
// each time it is read, and its answer is the list the lock code reads: a
// file system whose list names files by other numbers, say.
extern std::function<std::string(std::string list)> SeenKernelLockList;

}  // namespace platform
