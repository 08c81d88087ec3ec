// The two records the load module carries for the kernel and the host, as the loader
// reads them: big-endian words and NUL-padded texts, laid down byte by byte at compile
// time so that every build holds the same bytes.
//
// lm_configuration (section .lmcon, 4164 bytes):
//   0 magic 0x2BAD4ADA | 4 text area size 4096 | 8 text length | 12 zero (8)
//   20 the record's own address | 24 zero (12) | 36 "OSE load module" (32)
//   68 the configuration text, one key=value line each (4096)
// The own address is the relocated 32-bit address on the target; a 64-bit host build
// cannot carry a 32-bit absolute relocation and holds 0 there.
//
// algo_signature (section .algo_sig, 1052 bytes: the 1040-byte record, then zeros):
//   0 the identification text (40) | 40 OS, Compiler, Builddate, Encryption and
//   Signature lines, newline-separated, none after the last (1000)
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace lm_records {

constexpr uint32_t kConfigMagic = 0x2BAD4ADA;
constexpr std::size_t kConfigBytes = 4164;
constexpr std::size_t kConfigTextArea = 4096;
constexpr std::size_t kConfigSelfOffset = 20;
constexpr std::size_t kConfigNameOffset = 36;
constexpr std::size_t kConfigTextOffset = 68;
constexpr std::size_t kSignatureRecordBytes = 1040;
constexpr std::size_t kSignatureSectionBytes = 1052;
constexpr std::size_t kSignatureIdBytes = 40;
constexpr std::size_t kSignatureDigits = 58;

template <std::size_t N>
using Bytes = std::array<uint8_t, N>;

template <std::size_t N>
constexpr void PutBe32(Bytes<N>& b, std::size_t at, uint32_t v) {
  for (std::size_t i = 0; i < 4; ++i) b.at(at + i) = static_cast<uint8_t>(v >> (24 - 8 * i));
}

// A text that does not fit its field does not compile (at() throws in a constant
// expression).
template <std::size_t N>
constexpr void PutText(Bytes<N>& b, std::size_t at, std::size_t field, std::string_view text) {
  if (text.size() > field) b.at(N);
  for (std::size_t i = 0; i < text.size(); ++i) b.at(at + i) = static_cast<uint8_t>(text[i]);
}

// The record's own address on a 32-bit build; four zero bytes elsewhere.
#if UINTPTR_MAX == 0xFFFFFFFFu
using SelfAddress = const void*;
#else
using SelfAddress = Bytes<4>;
#endif

struct ConfigurationRecord {
  Bytes<kConfigSelfOffset> head;
  SelfAddress self;
  Bytes<kConfigBytes - kConfigSelfOffset - 4> tail;
};
static_assert(sizeof(ConfigurationRecord) == kConfigBytes && offsetof(ConfigurationRecord, self) == kConfigSelfOffset);

struct SignatureBlock {
  Bytes<kSignatureRecordBytes> record;
  Bytes<kSignatureSectionBytes - kSignatureRecordBytes> padding;
};
static_assert(sizeof(SignatureBlock) == kSignatureSectionBytes);

}  // namespace lm_records
