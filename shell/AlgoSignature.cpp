// Compiled after the rest of the module: the build digests the module's other objects
// into ALGO_SIGNATURE_DIGEST.
#include "AlgoSignatureDigest.h"
#include "LmRecords.h"

namespace {

using namespace lm_records;

#if defined(__clang__)
#define LM_COMPILER "clang " __clang_version__
#elif defined(__GNUC__)
#define LM_COMPILER "GCC " __VERSION__
#else
#define LM_COMPILER "unknown"
#endif

constexpr std::string_view kLines = "OS=OSE 4.3.1\n"
                                    "Compiler=" LM_COMPILER "\n"
                                    "Builddate=" __DATE__ " " __TIME__ "\n"
                                    "Encryption=1\n"
                                    "Signature=" ALGO_SIGNATURE_DIGEST;
static_assert(std::string_view(ALGO_SIGNATURE_DIGEST).size() == kSignatureDigits);

constexpr Bytes<kSignatureRecordBytes> Record() {
  Bytes<kSignatureRecordBytes> b{};
  PutText(b, 0, kSignatureIdBytes, "Tarvolen Corporation Algorithm");
  PutText(b, kSignatureIdBytes, kSignatureRecordBytes - kSignatureIdBytes, kLines);
  return b;
}

}  // namespace

extern "C" {
extern const SignatureBlock algo_signature;

// The host reads it by its section; nothing in the module reads it.
__attribute__((used, section(".algo_sig"))) constinit const SignatureBlock algo_signature{Record(), {}};
}
