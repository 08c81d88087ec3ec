// Page contents shared between pages and chips: an erased page holds nothing, and
// pages of equal content (four sockets programmed with one image) share one copy.
// Contents are immutable; a page that changes gets another entry (copy on write).
// A store is used from one thread at a time, as the chips are.
#pragma once

#include <cstddef>
#include <cstdint>
#include <unordered_map>

namespace sim::nand {

class PageStore {
 public:
  // Reference-counted page bytes, in dump order (x16 words high byte first).
  struct Page {
    uint64_t hash;
    uint32_t size;
    uint32_t refs;
    const uint8_t* Bytes() const { return reinterpret_cast<const uint8_t*>(this + 1); }
  };

  PageStore() = default;
  PageStore(const PageStore&) = delete;
  PageStore& operator=(const PageStore&) = delete;
  ~PageStore();

  // The store every chip uses unless it is given its own.
  static PageStore& Shared();

  // A reference to a page of these bytes: null for all ones, else a shared copy.
  const Page* Intern(const uint8_t* bytes, uint32_t size);
  void Retain(const Page* page);
  // Gives a reference back; null is fine.
  void Release(const Page* page);

  std::size_t PagesHeld() const { return pages_; }
  // Bytes of page content held, one copy each, plus the store's own bookkeeping.
  std::size_t BytesHeld() const;

 private:
  std::unordered_multimap<uint64_t, Page*> index_;
  std::size_t pages_ = 0;
  std::size_t content_bytes_ = 0;
};

}  // namespace sim::nand
