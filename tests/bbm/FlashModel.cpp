/*
 * Records what is programmed into one chip as a map from physical block to its first logical
 * writer and its pages, and turns broken rules into text for the tests to inspect. Write checks
 * the device end, the bad list, the owner and the page in that order, and stores only if none of
 * them returns early. Erase forgets pages and owner together, so a different logical block may
 * then claim the block.
 */
#include "FlashModel.h"

namespace bbm_test {

void FlashModel::Flag(const std::string& what) { faults_.push_back("DUT" + std::to_string(dut_) + ": " + what); }

bool FlashModel::CheckInDevice(uint32_t block, const char* operation) {
  if (block < dev_blocks_) return true;
  Flag(std::string(operation) + " reaches block " + std::to_string(block) + " of a device of " +
       std::to_string(dev_blocks_));
  return false;
}

bool FlashModel::Write(uint32_t logical, uint32_t block, uint32_t page, const uint8_t* data, uint32_t bytes) {
  const std::string where = "block " + std::to_string(block) + " page " + std::to_string(page);
  if (!CheckInDevice(block, "program")) return false;
  // A write into a bad block is only noted. It goes on to the checks below and can still be
  // stored.
  if (IsBad(block))
    bad_writes_.push_back("DUT" + std::to_string(dut_) + ": logical " + std::to_string(logical) +
                          " written into bad " + where);
  // The first write to a block fixes its owner; the default logical 0 in a fresh record means
  // nothing until it is set here.
  auto [it, fresh] = blocks_.try_emplace(block);
  Block& b = it->second;
  if (fresh) {
    b.logical = logical;
  } else if (b.logical != logical) {
    Flag(where + " reached by logical " + std::to_string(b.logical) + " and " + std::to_string(logical));
    return false;
  }
  if (b.pages.count(page)) {
    Flag(where + " written twice (logical " + std::to_string(logical) + ")");
    return false;
  }
  // The bytes are copied, so the caller may reuse its buffer.
  b.pages.emplace(page, std::vector<uint8_t>(data, data + bytes));
  return true;
}

void FlashModel::Erase(uint32_t block) {
  if (CheckInDevice(block, "erase")) blocks_.erase(block);
}

const std::vector<uint8_t>* FlashModel::Page(uint32_t block, uint32_t page) const {
  const auto b = blocks_.find(block);
  if (b == blocks_.end()) return nullptr;
  const auto p = b->second.pages.find(page);
  return p == b->second.pages.end() ? nullptr : &p->second;
}

std::optional<uint32_t> FlashModel::Owner(uint32_t block) const {
  const auto b = blocks_.find(block);
  if (b == blocks_.end()) return std::nullopt;
  return b->second.logical;
}

std::vector<uint32_t> FlashModel::WrittenBlocks() const {
  std::vector<uint32_t> out;
  for (const auto& [block, record] : blocks_) out.push_back(block);
  return out;
}

}  // namespace bbm_test
