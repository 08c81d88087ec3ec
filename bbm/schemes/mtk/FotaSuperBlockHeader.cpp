#include "FotaSuperBlockHeader.h"

#include <cstring>

void MtkPartitionView::Slot(uint32_t i, uint32_t out[3]) const {
  if (i >= partitions) {
    out[0] = out[1] = out[2] = 0;
    return;
  }
  out[0] = Phys(start[i]);
  out[1] = Phys(start[i] + size[i] - 1);
  out[2] = max && max[i] ? out[0] + max[i] - 1 : out[1];
}

void FotaSuperBlockHeader::HeaderWrite(uint8_t* page) { std::memcpy(page, kSignature, kSignatureBytes); }

void FotaSuperBlockHeader::BootHeaderPatch(uint8_t* page, const MtkPartitionView& view, uint32_t base, uint32_t limit) {
  for (uint32_t rec = 0; rec < kBootRecords; ++rec) {
    uint8_t* at = page + rec * kBootRecordBytes + 50;
    for (uint32_t r = 1; r <= 6; ++r) {
      const uint32_t v = base + r < limit ? view.Phys(base + r) & 0xFFFFu : 0;
      at[2 * (r - 1)] = static_cast<uint8_t>(v);
      at[2 * (r - 1) + 1] = static_cast<uint8_t>(v >> 8);
    }
  }
}

void FotaSuperBlockHeader::BootHeaderXor(uint8_t* page, uint32_t x) {
  for (uint32_t rec = 0; rec < kBootRecords; ++rec) {
    uint8_t* at = page + rec * kBootRecordBytes + 24;
    Put32(at, Get32(at) ^ x);
  }
}

uint32_t FotaSuperBlockHeader::ExHeaderXor(const uint8_t* ex_header) {
  uint32_t x = 0;
  for (uint32_t w = 0; w < kExHeaderBytes / 4; ++w) x ^= Get32(ex_header + 4 * w);
  return x;
}

void FotaSuperBlockHeader::SlotEnds(const MtkPartitionView& view, uint32_t i, uint8_t out[8]) {
  uint32_t slot[3];
  view.Slot(i, slot);
  Put32(out, slot[0]);
  Put32(out + 4, slot[1]);
}

void FotaSuperBlockHeader::SpacePageWrite(uint8_t* page, const MtkPartitionView& view, uint32_t first, uint32_t end,
                                          int32_t excluded, const uint8_t extra[16], uint32_t count) {
  for (uint32_t n = 0; n < kSpaceSlots; ++n) {
    const uint32_t i = first + n;
    uint32_t slot[3] = {0, 0, 0};
    if (i < end && static_cast<int32_t>(i) != excluded) view.Slot(i, slot);
    uint8_t* at = page + SpaceSlotOffset(n);
    for (uint32_t w = 0; w < 3; ++w) Put32(at + 4 * w, slot[w]);
  }
  std::memcpy(page + 128, extra, 16);
  Put32(page + 4, count);
  std::memset(page + 192, 0x00, 268 - 192);
  uint32_t sum = 0;
  for (uint32_t w = 0; w < 67; ++w) sum += Get32(page + 4 * w);
  Put32(page + 268, sum);
}

void FotaSuperBlockHeader::ListRecordWrite(uint8_t* page, uint32_t k, uint32_t block, const char* tag) {
  uint8_t* rec = page + 16 * k;
  Put32(rec + 8, block);
  if (tag) std::memcpy(rec + 12, tag, 4);
}

uint32_t FotaSuperBlockHeader::ListRecordBlock(const uint8_t* page, uint32_t k) { return Get32(page + 16 * k + 8); }

void FotaSuperBlockHeader::ListCountWrite(uint8_t* page, uint32_t count, bool sixteen) {
  page[160] = static_cast<uint8_t>(count);
  page[161] = static_cast<uint8_t>(count >> 8);
  if (!sixteen) {
    page[162] = static_cast<uint8_t>(count >> 16);
    page[163] = static_cast<uint8_t>(count >> 24);
  }
}

bool FotaSuperBlockHeader::BlockListWrite(uint8_t* page, const MtkPartitionView& view, uint32_t i, uint32_t q,
                                          uint32_t entries) {
  if (i >= view.partitions) return false;
  const uint64_t first = uint64_t{q} * entries;
  if (first > view.size[i]) return false;
  const uint32_t n = static_cast<uint32_t>(view.size[i] - first < entries ? view.size[i] - first : entries);
  for (uint32_t e = 0; e < n; ++e) Put32(page + 4 * e, view.Phys(view.start[i] + static_cast<uint32_t>(first) + 1 + e));
  return true;
}

void FotaSuperBlockHeader::ExHeaderPatch(uint8_t* ex_header, const MtkPartitionView& view, uint32_t b0, uint32_t last) {
  for (uint32_t j = 0; j < 10 && b0 + j <= last; ++j) Put32(ex_header + 32 + 4 * j, view.Phys(b0 + j));
  Put32(ex_header + 72, view.Phys(last));
}

void FotaSuperBlockHeader::PatternPageWrite(uint8_t* page, uint32_t v) {
  Put32(page + 64, v);
  Put32(page + 320, v);
}
