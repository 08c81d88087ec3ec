// What the scheme bench writes to one DUT's chip, page by page, and the three faults it
// flags: a physical block reached by two logical blocks (or a page written twice without
// an erase), a block at or beyond the device end, and a write to a block reported bad.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace bbm_test {

class FlashModel {
 public:
  FlashModel(uint32_t dut, uint32_t dev_blocks) : dut_(dut), dev_blocks_(dev_blocks) {}

  // Blocks the bench reported bad to the scheme (and those the scheme asked to mark bad).
  void SetBad(const std::set<uint32_t>& blocks) { bad_ = blocks; }
  bool IsBad(uint32_t block) const { return bad_.count(block) != 0; }

  // A page written on behalf of a logical block. false: flagged (nothing stored).
  bool Write(uint32_t logical, uint32_t block, uint32_t page, const uint8_t* data, uint32_t bytes);
  void Erase(uint32_t block);
  void EraseAll() { blocks_.clear(); }
  // false (flagged) for a block at or beyond the device end.
  bool CheckInDevice(uint32_t block, const char* operation);

  // The page as programmed; null when never written since the last erase.
  const std::vector<uint8_t>* Page(uint32_t block, uint32_t page) const;
  // The logical block that owns a physical block; none when unwritten.
  std::optional<uint32_t> Owner(uint32_t block) const;
  // Written blocks in ascending order.
  std::vector<uint32_t> WrittenBlocks() const;

  // Flags, in the order they happened; the bad-block ones separately, since a row may
  // waive them.
  const std::vector<std::string>& Faults() const { return faults_; }
  const std::vector<std::string>& BadBlockWrites() const { return bad_writes_; }
  void Flag(const std::string& what);

 private:
  struct Block {
    uint32_t logical = 0;
    std::map<uint32_t, std::vector<uint8_t>> pages;
  };
  uint32_t dut_;
  uint32_t dev_blocks_;
  std::set<uint32_t> bad_;
  std::map<uint32_t, Block> blocks_;
  std::vector<std::string> faults_;
  std::vector<std::string> bad_writes_;
};

}  // namespace bbm_test
