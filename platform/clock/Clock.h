// One deterministic virtual clock, in nanoseconds. Bus accesses, spins, the kernel's
// delay and the host's Wait advance it; CPU work costs nothing and nothing in the
// simulation reads the wall clock.
//
// Device models schedule events at a virtual time. An event fires when the clock
// reaches or passes its time, in time order (ties in scheduling order), with Now()
// equal to the event's own time while it runs; it may schedule further events.
#pragma once

#include <cstdint>
#include <functional>

namespace sim::clock {

using Nanos = uint64_t;
using EventId = uint64_t;

constexpr Nanos kBusAccessBase = 100;   // one bus access without wait states
constexpr Nanos kPerWaitState = 20;     // each wait state of the chip select
constexpr Nanos kSpinCost = 75;         // one turn of a busy spin
constexpr unsigned kInitialWaitStates = 8;

namespace detail {
inline Nanos now = 0;
inline Nanos next_event = UINT64_MAX;
void RunEventsUpTo(Nanos target);
}  // namespace detail

inline Nanos Now() { return detail::now; }

// Moves the clock forward by dt, firing every event it passes.
inline void Advance(Nanos dt) {
  const Nanos target = detail::now + dt;
  if (target >= detail::next_event) {
    detail::RunEventsUpTo(target);
  } else {
    detail::now = target;
  }
}
// Moves the clock to t (never backwards).
void AdvanceTo(Nanos t);

EventId Schedule(Nanos at, std::function<void()> fn);
// false when the event has fired or was never scheduled.
bool Cancel(EventId id);
std::size_t PendingEvents();

// The wait states of the FPGA's chip select, which the board model keeps in step with
// the memory controller's SCY field. An access on that chip select costs
// kBusAccessBase + kPerWaitState * wait states.
void SetFpgaWaitStates(unsigned ws);
unsigned FpgaWaitStates();
Nanos FpgaAccessCost();

// The kernel's microsecond clock: a 32-bit counter that wraps, from a settable start.
uint32_t MicrosCounter();
void SetMicrosStart(uint32_t start);

// Back to time 0, no events, initial wait states, counter start 0.
void Reset();

}  // namespace sim::clock
