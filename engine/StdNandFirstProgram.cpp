// The steps of the first Program after a power-up (the device's new bad-block marks, the
// filled or marked bad blocks, the pre-programmed blocks) and the image mark check of
// each programmed page. None of them is in this build yet: the marks are not written,
// nothing is pre-programmed and image pages are not checked for marks.
#include "StdNand.h"

void StdNand::FirstProgramMarks() {}

int StdNand::FirstProgramTasks() { return ALG_OK; }

void StdNand::ImageMarkCheck(uint32_t words, uint8_t* const* data, DATA_MODE_E mode, uint32_t block,
                             uint32_t page) {
  (void)words, (void)data, (void)mode, (void)block, (void)page;
}
