/*
 * Passes one slot from holder to holder: Release grants the oldest ticket still wanted, and its
 * waiter goes on when its polled condition sees the grant.
 */
#include "TesmarGroup.OnlineObjects/one_slot_lock.h"

namespace {
// Marks the ticket of a waiter destroyed before its grant, so that Release skips it.
template <class T>
struct AbandonUnlessGranted {
  std::shared_ptr<T> ticket;
  ~AbandonUnlessGranted() {
    if (!ticket->granted) ticket->abandoned = true;
  }
};
}  // namespace

engine::Task<void> OneSlotLock::WaitAsync() {
  if (!_taken) {
    _taken = true;
    co_return;
  }
  auto ticket = std::make_shared<Ticket>();
  _waiters.push_back(ticket);
  AbandonUnlessGranted<Ticket> guard{ticket};
  auto granted = engine::WaitUntil([ticket] { return ticket->granted; });
  co_await granted;
}

void OneSlotLock::Release() {
  while (!_waiters.empty()) {
    auto next = std::move(_waiters.front());
    _waiters.pop_front();
    if (!next->abandoned) {
      next->granted = true;  // the slot stays taken, now by that waiter
      return;
    }
  }
  _taken = false;
}
