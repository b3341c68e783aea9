/*
 * Starts detached POSIX threads; the overload for callables boxes its callable on the heap and
 * goes through the plain entry-and-argument one. A heap record belongs to the new thread once
 * pthread_create succeeds, and until then the function that allocated it must free it.
 */
#include "platform/thread.hpp"

#include <pthread.h>

#include <cstring>
#include <memory>
#include <new>

namespace drevanto::platform {

namespace {

struct Start {
  ThreadEntry entry;
  void* arg;
  char name[16];
};

void* trampoline(void* raw) {
  // Copied to this thread's stack and freed before the entry runs, so a long-running entry keeps
  // no start record alive.
  Start start = *static_cast<Start*>(raw);
  delete static_cast<Start*>(raw);
  if (start.name[0] != '\0') ::pthread_setname_np(::pthread_self(), start.name);
  start.entry(start.arg);
  return nullptr;
}

bool spawn_raw(Start* start, std::size_t stack_size) noexcept {
  pthread_attr_t attr;
  if (::pthread_attr_init(&attr) != 0) return false;
  bool ok = ::pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED) == 0;
  if (ok && stack_size != 0) {
    // pthread_attr_setstacksize rejects sizes below this minimum, so a smaller request is raised
    // instead of failing the start.
    const std::size_t floor = PTHREAD_STACK_MIN;
    ok = ::pthread_attr_setstacksize(&attr, stack_size < floor ? floor : stack_size) == 0;
  }
  pthread_t id;
  if (ok) ok = ::pthread_create(&id, &attr, trampoline, start) == 0;
  ::pthread_attr_destroy(&attr);
  return ok;
}

void run_body(void* raw) {
  std::unique_ptr<std::move_only_function<void()>> body(static_cast<std::move_only_function<void()>*>(raw));
  (*body)();
}

}  // namespace

bool spawn_detached(const char* name, std::size_t stack_size, ThreadEntry entry, void* arg) noexcept {
  // A failed allocation is a failed start, never an exception: the memory guard relies on it.
  Start* start = new (std::nothrow) Start{entry, arg, {}};
  if (start == nullptr) return false;
  // Copies at most 15 bytes into the zero-filled array, so the last byte stays zero and the name
  // is terminated.
  if (name != nullptr) std::strncpy(start->name, name, sizeof start->name - 1);
  if (!spawn_raw(start, stack_size)) {
    delete start;
    return false;
  }
  return true;
}

bool spawn_detached(const char* name, std::size_t stack_size, std::move_only_function<void()> body) {
  auto* heap = new std::move_only_function<void()>(std::move(body));
  if (!spawn_detached(name, stack_size, run_body, heap)) {
    delete heap;
    return false;
  }
  return true;
}

}  // namespace drevanto::platform
