/*
 * Keeps one heap copy of each distinct page content, found by hash and confirmed byte by byte.
 * Intern returns an existing entry with one more reference or builds a new one, and Release frees
 * the entry when the last reference comes back. Null stands for an all-ones page throughout, so
 * such a page costs no memory and no counting.
 */
#include "nand/PageStore.h"

#include <cstring>
#include <new>

namespace sim::nand {
namespace {

uint64_t Load64(const uint8_t* p) {
  uint64_t v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

uint64_t Mix(uint64_t h) {
  h ^= h >> 33;
  h *= 0xFF51AFD7ED558CCDull;
  h ^= h >> 33;
  h *= 0xC4CEB9FE1A85EC53ull;
  h ^= h >> 33;
  return h;
}

// Only equality within one process matters, so the host's byte order may shape it.
uint64_t Hash(const uint8_t* p, uint32_t size) {
  uint64_t a = 0x9E3779B97F4A7C15ull ^ size, b = 0xD6E8FEB86659FD93ull;
  uint32_t i = 0;
  for (; i + 16 <= size; i += 16) {
    a = (a ^ Load64(p + i)) * 0x100000001B3ull;
    b = (b ^ Load64(p + i + 8)) * 0x9E3779B97F4A7C15ull;
    a = a << 31 | a >> 33;
    b = b << 29 | b >> 35;
  }
  for (; i < size; ++i) a = (a ^ p[i]) * 0x100000001B3ull;
  return Mix(a ^ Mix(b));
}

bool AllOnes(const uint8_t* p, uint32_t size) {
  uint32_t i = 0;
  for (; i + 8 <= size; i += 8) {
    if (Load64(p + i) != ~uint64_t{0}) return false;
  }
  for (; i < size; ++i) {
    if (p[i] != 0xFF) return false;
  }
  return true;
}

}  // namespace

PageStore::~PageStore() {
  for (auto& [hash, page] : index_) ::operator delete(page);
}

PageStore& PageStore::Shared() {
  static PageStore store;
  return store;
}

const PageStore::Page* PageStore::Intern(const uint8_t* bytes, uint32_t size) {
  if (AllOnes(bytes, size)) return nullptr;
  const uint64_t h = Hash(bytes, size);
  // Different contents may share a hash, hence the multimap and the full comparison; the hash
  // alone never decides equality.
  auto [first, last] = index_.equal_range(h);
  for (auto it = first; it != last; ++it) {
    Page* p = it->second;
    if (p->size == size && std::memcmp(p->Bytes(), bytes, size) == 0) {
      ++p->refs;
      return p;
    }
  }
  // Header and content are one allocation, with the bytes starting right after the header, where
  // Bytes() looks. It is therefore freed as raw memory, not with a plain delete of Page.
  void* raw = ::operator new(sizeof(Page) + size);
  Page* p = new (raw) Page{h, size, 1};
  std::memcpy(const_cast<uint8_t*>(p->Bytes()), bytes, size);
  index_.emplace(h, p);
  ++pages_;
  content_bytes_ += size;
  return p;
}

void PageStore::Retain(const Page* page) {
  if (page != nullptr) ++const_cast<Page*>(page)->refs;
}

void PageStore::Release(const Page* page) {
  if (page == nullptr) return;
  Page* p = const_cast<Page*>(page);
  if (--p->refs != 0) return;
  auto [first, last] = index_.equal_range(p->hash);
  // Erases by pointer, because entries with other contents can sit under the same hash.
  for (auto it = first; it != last; ++it) {
    if (it->second == p) {
      index_.erase(it);
      break;
    }
  }
  --pages_;
  content_bytes_ -= p->size;
  ::operator delete(p);
}

std::size_t PageStore::BytesHeld() const {
  // Each page: its header and bytes, one index node (key, pointer, link, cached hash).
  constexpr std::size_t kNode = 4 * sizeof(void*);
  return content_bytes_ + pages_ * (sizeof(Page) + kNode) + index_.bucket_count() * sizeof(void*);
}

}  // namespace sim::nand
