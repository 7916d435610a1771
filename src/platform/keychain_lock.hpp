// The program's one credential lock. Every keychain operation of the program holds it for its whole
// length: the credential client's helper runs and direct accesses, and the private data key's load
// and store. The keychain is thus reached one operation at a time, whatever module asks.
//
// A holder that leaves by an exception marks the lock unusable for the rest of the process: what it
// left half done cannot be known, so later holders are refused instead of guessing.
//
// Lock order: a module may take this lock while holding its own lock (the private data key's lock
// is held around a load and the store that follows it); code holding this lock takes no other lock
// of the program and never calls back into a module that could. Not re-entrant.
//
// Threading: any thread; a hold belongs to the thread that made it.
#pragma once

#include <exception>
#include <mutex>
#include <string_view>

namespace velmora::platform {

// What a keychain operation answers when the lock is unusable.
inline constexpr std::string_view kCredentialLockUnusableText = "安全凭据存储暂不可用";

// Holds the credential lock from construction to destruction.
class CredentialLockHold {
 public:
  CredentialLockHold() : hold_(state().mutex), exceptions_(std::uncaught_exceptions()) {}
  ~CredentialLockHold() {
    // Still under the lock: members are destroyed after this body.
    if (std::uncaught_exceptions() > exceptions_) state().broken = true;
  }
  CredentialLockHold(const CredentialLockHold&) = delete;
  CredentialLockHold& operator=(const CredentialLockHold&) = delete;

  // False when an earlier holder left by an exception; the holder then fails without touching the
  // keychain.
  bool usable() const { return !state().broken; }

 private:
  struct State {
    std::mutex mutex;
    bool broken = false;
  };
  // One instance for the whole program (an inline function's static).
  static State& state() {
    static State instance;
    return instance;
  }

  std::unique_lock<std::mutex> hold_;
  int exceptions_;
};

}  // namespace velmora::platform
