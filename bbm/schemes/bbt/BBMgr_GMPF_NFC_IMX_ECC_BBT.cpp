/*
 * Configures the table family for a single table block whose page 0 is built on a template taken
 * from the image. PageDataGet fetches the image's page, checks its first bytes against kTemplate
 * and passes it to TablePages as the base for the tables. Every other page leaves with the image's
 * data untouched.
 */
#include "BBMgr_GMPF_NFC_IMX_ECC_BBT.h"

#include <cstring>

#include "BBSchemeRegistry.h"
#include "ErrorCodes.h"
#include "Raise.h"

namespace {

constexpr MpfTableDesc kImxEcc{.module = "BBMgr_GMPF_NFC_IMX_ECC_BBT",
                               .format = &BBMgr_GMPF_NFC_IMX_ECC_BBT::kTableFormat,
                               .checks = MpfChecks::kAll,
                               .area = MpfTableArea::kLastPartitionData,
                               .debug_setting = false,
                               .debug_default = 0,
                               .debug_reread = true,
                               .listing = MpfTableDesc::kListAtDebug,
                               .pre_prog_line = "GMPF_NFC_IMX_ECC- PreProgram (BB-table) Block # %d "};
constexpr LinBBTReadRule kImxEccReading{BBMgr_GMPF_NFC_IMX_ECC_BBT::kTableFormat, LinBBTReadRule::MIRROR_REFUSED,
                                        LinBBTReadRule::ANSWER_ALL_PAGES, MpfListedByDebugLevel};

}  // namespace

BBMgr_GMPF_NFC_IMX_ECC_BBT::BBMgr_GMPF_NFC_IMX_ECC_BBT(BB_SCHEME_CTOR_PARAMS)
    : BBMgr_MpfTableFamily(kImxEcc, kImxEccReading, BB_SCHEME_CTOR_ARGS) {}

BadBlockMgr* BBMgr_GMPF_NFC_IMX_ECC_BBT::Construct(BB_SCHEME_PARAMS* params) {
  return ConstructScheme<BBMgr_GMPF_NFC_IMX_ECC_BBT>(params);
}

void BBMgr_GMPF_NFC_IMX_ECC_BBT::SettingsRead() {
  EvtLogPostF("BBMgr_GMPF_NFC_IMX_ECC_BBT was built on %s %s", __DATE__, __TIME__);
}

void BBMgr_GMPF_NFC_IMX_ECC_BBT::PageDataGet(uint32_t block, uint32_t page, DATA_MODE_E& mode, uint8_t* data[4],
                                             ImagePageInfo& info) {
  ImagePage(block, page, mode, data, info);
  // With 2048 blocks only page 0 of block 2047 goes on; unlike a pair layout, block 2046 is
  // ordinary image data.
  if (block != m_dev_blocks - 1 || page != 0) return;
  const uint8_t* image = nullptr;
  // Takes the first page present. In gang mode that can only be data[0]; otherwise the first DUT
  // with a page supplies the template for all, and the pages of later DUTs are not compared.
  for (uint32_t d = 0; d < kDuts && !image; ++d) image = data[mode == DATA_MODE_GANG ? 0 : d];
  // Without an image page there is no template to build on, so the answer of ImagePage stands and
  // no error is raised.
  if (!image) return;
  if (std::memcmp(image, kTemplate, sizeof kTemplate) != 0) {
    EvtLogPostF("BB-TABLE not found in image.bin - %d", static_cast<int>(page));
    HOST_RAISE(m_prog_api_p, ERR_CONFIG, "Bbt0 Signature not found in image.bin");
  }
  TablePages(block, kTableFormat, true, mode, data, image);
}

BB_SCHEME_MODULE(173, "Generic MPF NFC_IMX_ECC & BBT", BBMgr_GMPF_NFC_IMX_ECC_BBT::Construct)
