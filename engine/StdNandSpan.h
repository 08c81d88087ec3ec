// What the erase, blank-check, scan-style and marking operations take for a span and
// give back on every exit, an abort included; and the engine's own image windows.
#pragma once

#include <cstdint>

#include "ImagePageInfo.h"
#include "ProgAPI.h"

// Sockets switched off through the host for a span (the bad sockets of a block being
// erased): each DUT of the mask whose socket the host reports on goes off, and those on
// again when the span ends.
class HostSocketsOff {
 public:
  HostSocketsOff(FlashProgAPI* host, uint32_t dutMask);
  ~HostSocketsOff();
  HostSocketsOff(const HostSocketsOff&) = delete;
  HostSocketsOff& operator=(const HostSocketsOff&) = delete;

  // The DUTs actually switched off.
  uint32_t Mask() const { return off_; }

 private:
  FlashProgAPI* host_;
  uint32_t off_ = 0;
};

// Host memory for a span, aligned for any type; null when the host refuses, so that the
// caller raises with its own text.
class HostBlock {
 public:
  HostBlock(FlashProgAPI* host, uint32_t bytes) : host_(host), data_(host->MemAlloc(bytes)) {}
  ~HostBlock() {
    if (data_) host_->MemFree(data_);
  }
  HostBlock(const HostBlock&) = delete;
  HostBlock& operator=(const HostBlock&) = delete;

  template <class T>
  T* As() const {
    return static_cast<T*>(data_);
  }

 private:
  FlashProgAPI* host_;
  void* data_;
};

// A window of the engine's own over a host buffer of `bytes` (one sector, read from
// memory, the image offset set per block by the caller).
inline ImagePageInfo EngineWindow(uint8_t* buffer, uint32_t bytes) {
  ImagePageInfo w = {};
  w.beg_data_p = buffer;
  w.end_data_p = buffer + bytes - 1;
  w.num_sectors = 1;
  w.host_b1 = 1;
  w.host_w0 = 1;
  w.host_w1 = 1;
  w.source_kind = kMemorySource;
  w.stream_pos = kStreamPosFromOffset;
  return w;
}
