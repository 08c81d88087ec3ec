#include "TablePages.h"

#include <cstring>

#include "ErrorCodes.h"
#include "Raise.h"

void* DutHostAlloc(FlashProgAPI* api, uint32_t count, uint32_t unit_bytes, uint8_t fill) {
  const uint64_t bytes = uint64_t{count} * unit_bytes;
  void* p = bytes == 0 || bytes > 0xFFFFFFFFu ? nullptr : api->MemAlloc(static_cast<uint32_t>(bytes));
  if (!p) HOST_RAISE(api, ERR_RUNTIME, "No Enough Memory!");
  std::memset(p, fill, static_cast<std::size_t>(bytes));
  return p;
}

void DutPageSet::Allocate(FlashProgAPI* api, uint32_t bytes) {
  bytes_ = bytes;
  own_.Allocate(api, bytes, 0xFF);
  for (uint32_t d = 0; d < BadBlockMgr::kDuts; ++d) buffers_[d] = own_[d];
}

void DutPageSet::Attach(uint8_t* area, uint32_t bytes) {
  bytes_ = area ? bytes : 0;
  for (uint32_t d = 0; d < BadBlockMgr::kDuts; ++d) buffers_[d] = area ? area + std::size_t{d} * bytes : nullptr;
}

void DutPageSet::Fill(uint32_t dut, uint32_t offset, uint32_t length, uint8_t value) {
  if (!buffers_[dut] || offset >= bytes_) return;
  std::memset(buffers_[dut] + offset, value, length < bytes_ - offset ? length : bytes_ - offset);
}

void DutPageSet::PutByte(uint32_t dut, uint32_t offset, uint8_t value) { PutField(dut, offset, value, 1, false); }

void DutPageSet::PutLE16(uint32_t dut, uint32_t offset, uint16_t value) { PutField(dut, offset, value, 2, false); }

void DutPageSet::PutLE32(uint32_t dut, uint32_t offset, uint32_t value) { PutField(dut, offset, value, 4, false); }

void DutPageSet::PutBE16(uint32_t dut, uint32_t offset, uint16_t value) { PutField(dut, offset, value, 2, true); }

void DutPageSet::PutBE32(uint32_t dut, uint32_t offset, uint32_t value) { PutField(dut, offset, value, 4, true); }

void DutPageSet::PutField(uint32_t dut, uint32_t offset, uint32_t value, uint32_t bytes, bool big_endian) {
  for (uint32_t i = 0; i < bytes; ++i) {
    const uint64_t at = uint64_t{offset} + i;
    const uint32_t shift = 8 * (big_endian ? bytes - 1 - i : i);
    if (buffers_[dut] && at < bytes_) buffers_[dut][at] = static_cast<uint8_t>(value >> shift);
  }
}

void DutPageSet::PutBytes(uint32_t dut, uint32_t offset, const uint8_t* source, uint32_t length) {
  if (!buffers_[dut] || offset >= bytes_) return;
  std::memcpy(buffers_[dut] + offset, source, length < bytes_ - offset ? length : bytes_ - offset);
}

void DutPageSet::Hand(BadBlockMgr::DATA_MODE_E& mode, uint8_t* data[4], uint32_t offset) const {
  mode = BadBlockMgr::DATA_MODE_SET;
  for (uint32_t d = 0; d < BadBlockMgr::kDuts; ++d)
    data[d] = buffers_[d] && offset < bytes_ ? buffers_[d] + offset : nullptr;
}
