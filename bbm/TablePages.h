// What the schemes that put pages of their own into a skip layout share: per-DUT host
// arrays that are always given back, a page set with writers that cannot leave their
// buffer, the one way such a page is handed to the engine, and the map fill over Skip's
// own translation.
#pragma once

#include <cstdint>

#include "BBMgr_Skip.h"
#include "BadBlockMgr.h"
#include "ImagePageInfo.h"
#include "ProgAPI.h"

// count x bytes of host memory with every byte = fill. A refused (or impossibly large)
// request raises ERR_RUNTIME "No Enough Memory!".
void* DutHostAlloc(FlashProgAPI* api, uint32_t count, uint32_t unit_bytes, uint8_t fill);

// One array of T per DUT index from the host's memory service, returned by the destructor
// whatever happened in between.
template <class T>
class DutHostArrays {
 public:
  DutHostArrays() = default;
  ~DutHostArrays() { Release(); }
  DutHostArrays(const DutHostArrays&) = delete;
  DutHostArrays& operator=(const DutHostArrays&) = delete;

  // count entries for each DUT that has none yet, every byte = fill; raises as
  // DutHostAlloc does, keeping what it got so far for the destructor.
  void Allocate(FlashProgAPI* api, uint32_t count, uint8_t fill) {
    api_ = api;
    count_ = count;
    for (T*& array : arrays_)
      if (!array) array = static_cast<T*>(DutHostAlloc(api, count, sizeof(T), fill));
  }
  void Release() {
    for (T*& array : arrays_) {
      if (array) api_->MemFree(array);
      array = nullptr;
    }
  }
  T* operator[](uint32_t dut) const { return arrays_[dut]; }
  uint32_t Count() const { return count_; }

 private:
  FlashProgAPI* api_ = nullptr;
  T* arrays_[4] = {};
  uint32_t count_ = 0;
};

// Four page buffers, one per DUT index, Bytes() long each: host memory of the set's own,
// or views into an area the scheme holds (the host's work space). Every writer takes a
// DUT, a byte offset in its buffer and a value, and writes the field byte by byte in
// the order its format gives; bytes that would fall outside the buffer (or into a set
// without buffers) are dropped.
class DutPageSet {
 public:
  // Host memory for every DUT still without a buffer, FF-filled; raises ERR_RUNTIME
  // "No Enough Memory!" when refused.
  void Allocate(FlashProgAPI* api, uint32_t bytes);
  // DUT d's buffer is area + d x bytes; the area stays the caller's.
  void Attach(uint8_t* area, uint32_t bytes);

  uint32_t Bytes() const { return bytes_; }
  uint8_t* Buffer(uint32_t dut) const { return buffers_[dut]; }

  void Fill(uint32_t dut, uint32_t offset, uint32_t length, uint8_t value);
  void FillAll(uint8_t value) {
    for (uint32_t d = 0; d < BadBlockMgr::kDuts; ++d) Fill(d, 0, bytes_, value);
  }
  void PutByte(uint32_t dut, uint32_t offset, uint8_t value);
  void PutLE16(uint32_t dut, uint32_t offset, uint16_t value);
  void PutLE32(uint32_t dut, uint32_t offset, uint32_t value);
  void PutBE16(uint32_t dut, uint32_t offset, uint16_t value);
  void PutBE32(uint32_t dut, uint32_t offset, uint32_t value);
  void PutBytes(uint32_t dut, uint32_t offset, const uint8_t* source, uint32_t length);

  // A page of the scheme's own: per-DUT data, DUT d's buffer from offset on.
  void Hand(BadBlockMgr::DATA_MODE_E& mode, uint8_t* data[4], uint32_t offset = 0) const;

 private:
  void PutField(uint32_t dut, uint32_t offset, uint32_t value, uint32_t bytes, bool big_endian);

  DutHostArrays<uint8_t> own_;
  uint8_t* buffers_[4] = {};
  uint32_t bytes_ = 0;
};

// The shape of a scheme that puts per-DUT pages of its own into a layout of Base: its own
// pages (Scheme::OwnPage) come from the page set, DUT by DUT, every other page from the
// base window; after the base checks of each power-up Scheme::OwnPagesBuild fills the
// set, and the base result stands. Scheme::OwnPagePrepare may rebuild a page when the
// engine asks for it.
template <class Scheme, class Base>
class BBMgr_OwnPages : public Base {
 public:
  using Base::Base;

  void PageDataGet(uint32_t block, uint32_t page, BadBlockMgr::DATA_MODE_E& mode, uint8_t* data[4],
                   ImagePageInfo& info) override {
    Scheme& self = static_cast<Scheme&>(*this);
    if (!self.OwnPage(block, page)) return BadBlockMgr::PageDataGet(block, page, mode, data, info);
    self.OwnPagePrepare(block, page, info);
    m_pages.Hand(mode, data);
  }
  bool BadBlocksReadNotify() override {
    const bool refused = BadBlockMgr::BadBlocksReadNotify();
    static_cast<Scheme&>(*this).OwnPagesBuild();
    return refused;
  }

  DutPageSet m_pages;

 protected:
  void OwnPagePrepare(uint32_t block, uint32_t page, ImagePageInfo& info) { (void)block, (void)page, (void)info; }
};

// Logical blocks 0 .. n - 1 through Skip's own translation (from block 0, ERR_ADDRESS
// for any DUT that runs past the device), each result handed to store(i, phys).
template <class Store>
void SkipMapFill(BBMgr_Skip& scheme, uint32_t n, Store&& store) {
  for (uint32_t i = 0; i < n; ++i) {
    uint32_t phys[4] = {0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu};
    scheme.BBMgr_SkipLayout::BlockNumTranslate(i, phys, 0);
    store(i, phys);
  }
}
