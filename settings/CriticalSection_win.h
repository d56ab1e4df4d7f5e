#pragma once
// A lock that threads of the settings program share, and its holding for one scope.
#include <windows.h>

namespace vistrel {

class CriticalSection {
 public:
  CriticalSection() { InitializeCriticalSection(&section_); }
  ~CriticalSection() { DeleteCriticalSection(&section_); }
  CriticalSection(const CriticalSection&) = delete;
  CriticalSection& operator=(const CriticalSection&) = delete;

 private:
  friend class Locked;
  CRITICAL_SECTION section_;
};

class Locked {
 public:
  explicit Locked(CriticalSection& lock) : lock_(lock) { EnterCriticalSection(&lock_.section_); }
  ~Locked() { LeaveCriticalSection(&lock_.section_); }
  Locked(const Locked&) = delete;
  Locked& operator=(const Locked&) = delete;

 private:
  CriticalSection& lock_;
};

}  // namespace vistrel
