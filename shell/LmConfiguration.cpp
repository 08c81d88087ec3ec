#include "LmRecords.h"

#ifndef NANDALG_LM_IDENTITY
#error "NANDALG_LM_IDENTITY names the load module; the build sets it"
#endif

namespace {

using namespace lm_records;

constexpr std::string_view kText =
    "OSE_LM_IDENTITY=" NANDALG_LM_IDENTITY "\n"
    "OSE_LM_STACK_SIZES=64,128,256,512,0x400,0x800,0x1000,0x2000\n"
    "OSE_LM_SIGNAL_SIZES=8,16,32,64,128,0x100,0x400,0x1000\n"
    "OSE_LM_POOL_SIZE=0x8000\n"
    "OSE_LM_SUPERVISOR_MODE=YES\n"
    "OSE_LM_MAIN_NAME=" NANDALG_LM_IDENTITY "\n"
    "OSE_LM_MAIN_STACK_SIZE=0x1000\n"
    "OSE_LM_MAIN_PRIORITY=20\n";
static_assert(kText.size() == 270, "the identity is 8 digits");

constexpr Bytes<kConfigSelfOffset> Head() {
  Bytes<kConfigSelfOffset> b{};
  PutBe32(b, 0, kConfigMagic);
  PutBe32(b, 4, kConfigTextArea);
  PutBe32(b, 8, static_cast<uint32_t>(kText.size()));
  return b;
}

constexpr std::size_t kTailStart = kConfigSelfOffset + 4;

constexpr Bytes<kConfigBytes - kTailStart> Tail() {
  Bytes<kConfigBytes - kTailStart> b{};
  PutText(b, kConfigNameOffset - kTailStart, 32, "OSE load module");
  PutText(b, kConfigTextOffset - kTailStart, kConfigTextArea, kText);
  return b;
}

}  // namespace

extern "C" {
extern const ConfigurationRecord lm_configuration;

// The loader finds it by its section; nothing in the module reads it.
__attribute__((used, section(".lmcon"))) constinit const ConfigurationRecord lm_configuration{
    Head(),
#if UINTPTR_MAX == 0xFFFFFFFFu
    &lm_configuration,
#else
    {},
#endif
    Tail()};
}
