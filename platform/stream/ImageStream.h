// The mass-storage stream of one job: the job's image read from a position on, all ones
// past its end. The host's MassStorageCtrl handler moves it (a seek), the FPGA's
// mass-storage model takes from it (a load); both share one stream.
//
// A seek primes the ring: the first kStreamPrimeBytes bytes from the target go into the
// FPGA's ring (when one is attached) and the stream stands at target + kStreamPrimeBytes,
// which is what the engine counts as loaded once its seek returns. The priming stays
// "unconsumed" until the model loads or a page starts from the ring; only then does the
// host stop answering the primed position to a query.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

namespace sim {

constexpr uint32_t kStreamSectorBytes = 512;
constexpr uint32_t kStreamPrimeSectors = 16;
constexpr uint32_t kStreamPrimeBytes = kStreamPrimeSectors * kStreamSectorBytes;

// Where a seek leaves the sectors it primes: the FPGA's ring.
class StreamRing {
 public:
  virtual ~StreamRing() = default;
  // bytes[0 .. n) are the stream's bytes from position `from` on.
  virtual void Prime(uint64_t from, const uint8_t* bytes, uint32_t n) = 0;
};

class ImageStream {
 public:
  // The image must outlive the stream. The stream starts at 0, not primed.
  explicit ImageStream(const std::vector<uint8_t>& image) : image_(image) {}
  ImageStream(const ImageStream&) = delete;
  ImageStream& operator=(const ImageStream&) = delete;

  // The ring that seeks prime (null: none); it must outlive the stream or be detached.
  void AttachRing(StreamRing* ring) { ring_ = ring; }

  uint64_t Position() const { return pos_; }
  // The stream's byte at `pos`, all ones past the image's end.
  uint8_t At(uint64_t pos) const { return pos < image_.size() ? image_[pos] : uint8_t{0xFF}; }
  // n bytes from the position on into dest; the position moves past them.
  void Take(uint8_t* dest, uint32_t n);

  // Moves to target and primes the ring from there (see above).
  void Seek(uint64_t target);
  // The primed position while neither a load nor a ring start took from the ring since.
  std::optional<uint64_t> UnconsumedPriming() const { return primed_; }
  void ConsumePriming() { primed_.reset(); }

 private:
  const std::vector<uint8_t>& image_;
  StreamRing* ring_ = nullptr;
  uint64_t pos_ = 0;
  std::optional<uint64_t> primed_;
};

}  // namespace sim
