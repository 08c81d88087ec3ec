/*
 * Keeps virtual time and a queue of timed callbacks. Time moves forward through Advance or
 * AdvanceTo, and RunEventsUpTo fires what falls due on the way. The cached time of the next event
 * must be refreshed after every queue change.
 */
#include "clock/Clock.h"

#include <queue>
#include <unordered_set>
#include <vector>

namespace sim::clock {
namespace {

struct Event {
  Nanos at;
  EventId id;
  std::function<void()> fn;
};
struct Later {
  bool operator()(const Event& a, const Event& b) const {
    // The comparison is reversed because priority_queue keeps its largest element on top; events
    // due at the same time run in the order they were scheduled.
    return a.at != b.at ? a.at > b.at : a.id > b.id;
  }
};

struct State {
  std::priority_queue<Event, std::vector<Event>, Later> queue;
  std::unordered_set<EventId> cancelled;
  std::unordered_set<EventId> live;
  EventId next_id = 1;
  unsigned wait_states = kInitialWaitStates;
  Nanos access_cost = kBusAccessBase + kPerWaitState * kInitialWaitStates;
  uint32_t micros_start = 0;
};

State& S() {
  static State state;
  return state;
}

void RefreshNextEvent() {
  auto& s = S();
  // Cancelled events stay queued until they reach the top, as the queue cannot remove from its
  // middle.
  while (!s.queue.empty() && s.cancelled.count(s.queue.top().id)) {
    s.cancelled.erase(s.queue.top().id);
    s.queue.pop();
  }
  detail::next_event = s.queue.empty() ? UINT64_MAX : s.queue.top().at;
}

}  // namespace

void detail::RunEventsUpTo(Nanos target) {
  auto& s = S();
  for (;;) {
    RefreshNextEvent();
    if (s.queue.empty() || s.queue.top().at > target) break;
    // Copied and popped before the call, because the callback may schedule or cancel and so change
    // the queue. New events due by the target still run in this loop.
    Event ev = s.queue.top();
    s.queue.pop();
    s.live.erase(ev.id);
    if (ev.at > detail::now) detail::now = ev.at;
    ev.fn();
  }
  if (target > detail::now) detail::now = target;
  RefreshNextEvent();
}

void AdvanceTo(Nanos t) {
  if (t > detail::now) Advance(t - detail::now);
}

EventId Schedule(Nanos at, std::function<void()> fn) {
  auto& s = S();
  const EventId id = s.next_id++;
  s.live.insert(id);
  s.queue.push(Event{at < detail::now ? detail::now : at, id, std::move(fn)});
  RefreshNextEvent();
  return id;
}

bool Cancel(EventId id) {
  auto& s = S();
  // Fails for events that have already started or been cancelled, so no stale id enters the
  // cancelled set.
  if (!s.live.erase(id)) return false;
  s.cancelled.insert(id);
  RefreshNextEvent();
  return true;
}

std::size_t PendingEvents() {
  auto& s = S();
  RefreshNextEvent();
  return s.live.size();
}

void SetFpgaWaitStates(unsigned ws) {
  S().wait_states = ws;
  S().access_cost = kBusAccessBase + kPerWaitState * ws;
}
unsigned FpgaWaitStates() { return S().wait_states; }
Nanos FpgaAccessCost() { return S().access_cost; }

uint32_t MicrosCounter() { return S().micros_start + static_cast<uint32_t>(detail::now / 1000); }
void SetMicrosStart(uint32_t start) { S().micros_start = start; }

void Reset() {
  auto& s = S();
  s.queue = {};
  s.cancelled.clear();
  s.live.clear();
  // Ids start over, so an id kept from before the reset can match a new event.
  s.next_id = 1;
  s.micros_start = 0;
  SetFpgaWaitStates(kInitialWaitStates);
  detail::now = 0;
  detail::next_event = UINT64_MAX;
}

}  // namespace sim::clock
