// The records of a device definition, as the host and the engine read them. Plain
// structures, fields in the host's order, big-endian in the target's memory. Records
// without pointers have their sizes on every build; those with pointers have them on
// the 32-bit target only.
#pragma once

#include <cstddef>
#include <cstdint>

#include "AlgorithmTypes.h"

// The device parameters. Identification-set selection rewrites maker_id, device_id and
// bbmark_word to chip_flags at every power-up, so the record is mutable.
struct DEVPARMS {
  uint32_t host_kind;           // the host's; the engine never reads it
  uint32_t adapter_no;          // socket-adapter number
  uint8_t host_bytes[2];        // the host's
  uint16_t maker_id;            // expected first READ ID byte
  uint16_t device_id;           // expected second READ ID byte
  uint8_t bus_width;            // data bus width in bits, 8 or 16
  uint8_t host_byte;            // the host's
  uint32_t dev_size_words;      // main plus spare, in bus words
  uint32_t num_sectors;         // host sectors; a sector is one block
  uint16_t num_pins;            // entries of DEVPINS
  uint16_t supply_levels[3];    // the three supplies at power-up
  uint32_t host_word12;         // the host's
  uint32_t erase_timeout;       // status polls allowed after a block erase
  uint32_t prog_timeout;        // status polls allowed after a page program
  uint32_t host_word15;         // the host's
  uint32_t bbmark_word;         // bit 15 set: bits 0-14 give the bad-block mark offset
  uint32_t cmd_flags;           // command and bus options
  uint32_t timing_flags;        // timing options; bits 8-11 busy-poll exponent
  uint32_t chip_flags;          // chip options; bits 8-11 dies minus 1
  uint32_t host_words20[5];     // the host's
};
static_assert(sizeof(DEVPARMS) == 84);
static_assert(offsetof(DEVPARMS, dev_size_words) == 16 && offsetof(DEVPARMS, supply_levels) == 26 &&
              offsetof(DEVPARMS, bbmark_word) == 48 && offsetof(DEVPARMS, host_words20) == 64);

constexpr uint32_t kDevPinCount = 96;

// The device's pin map, handed to the host only; the kinds are the host's to interpret
// (kind 0: an unused position).
struct DEVPINS {
  struct Entry {
    PIN_NAME_E signal;
    uint32_t kind;
  };
  Entry pin[kDevPinCount];
};
static_assert(sizeof(DEVPINS) == 768);

// One host sector of a 32-bit device: first and last bus-word address.
struct DEVSECTORS {
  uint32_t first;
  uint32_t last;
};
static_assert(sizeof(DEVSECTORS) == 8);

// One group of equal sectors of a 64-bit device. A list ends at an entry whose count or
// size is 0.
struct DEVSECTORGROUPS {
  uint64_t start;
  uint32_t sector_words;
  uint32_t sector_count;
};
static_assert(sizeof(DEVSECTORGROUPS) == 16);

// Kept by the framework and returned to the host unread; no build here defines one.
struct DEVPARMS_64;

// The engine's older parameter record.
struct StdNandParams {
  uint32_t dev_blocks;        // blocks of the device
  uint32_t img_blocks;        // blocks available to the image
  uint32_t pages_per_block;
  uint32_t max_bad_blocks;    // default maximum bad blocks per device
  uint32_t main_words;        // main area of a page, bus words
  uint32_t spare_words;       // spare area of a page, bus words
  uint32_t ale_style;         // address-cycle style 0-7
  uint32_t read_timeout;      // busy polls allowed after a READ
  uint32_t reset_timeout;     // busy polls allowed after a RESET
};
static_assert(sizeof(StdNandParams) == 36);

// The engine's parameter record: the older record's fields first, then the pins and
// the rest.
struct StdNandParamsPins {
  uint32_t dev_blocks;
  uint32_t img_blocks;
  uint32_t pages_per_block;
  uint32_t max_bad_blocks;
  uint32_t main_words;
  uint32_t spare_words;
  uint32_t ale_style;
  uint32_t read_timeout;
  uint32_t reset_timeout;
  PIN_NAME_E pin_we;
  PIN_NAME_E pin_oe;
  PIN_NAME_E pin_ale;
  PIN_NAME_E pin_cle;
  PIN_NAME_E pin_ce;
  PIN_NAME_E pin_se;                  // PIN_NONE: no spare-enable pin
  const char* bbtype_param_name;      // null: "Bad block handling type"
  uint32_t block_offset;              // added to block numbers in sector selection
  uint8_t reserved0;
  uint8_t fpga_wait_states;           // for the FPGA page state machine
  uint8_t reserved1[2];
};
static_assert(offsetof(StdNandParamsPins, reset_timeout) == offsetof(StdNandParams, reset_timeout) &&
              offsetof(StdNandParamsPins, pin_we) == sizeof(StdNandParams));

// One identification set: what a power-up writes into DEVPARMS when the chip answers
// maker_id and device_id.
struct TDeviceIdTable {
  uint16_t maker_id;
  uint16_t device_id;
  uint32_t ale_style;
  uint32_t bbmark_word;
  uint32_t cmd_flags;
  uint32_t timing_flags;
  uint32_t chip_flags;
};
static_assert(sizeof(TDeviceIdTable) == 24);

constexpr uint32_t kDeviceIdSlots = 5;

// The sets to try, in order; slots past count are never tried.
struct TDeviceIdArray {
  uint32_t count;
  const TDeviceIdTable* sets[kDeviceIdSlots];
};

// One die of a multi-die chip.
struct NandDieInfo {
  uint32_t device_id;
  PIN_NAME_E pin_ce;
  uint32_t first_block;
  uint32_t last_block;
  uint8_t unused[16];
};
static_assert(sizeof(NandDieInfo) == 32);

// One OTP area: host sector, block, page and column offset.
struct NAND_OTP_Entry {
  uint32_t sector;
  uint32_t block;
  uint32_t page;
  uint32_t column;
};
static_assert(sizeof(NAND_OTP_Entry) == 16);

struct NAND_OTP_Info {
  uint32_t num_entries;
  uint8_t entry_seq_count;            // command bytes of the entry sequence
  uint8_t entry_seq[14];
  uint8_t flags;                      // bit 0: read confirm after a read's address;
                                      // bit 1: program confirm after a program's data
  uint8_t read_confirm_cmd;
  uint8_t prog_confirm_cmd;
  const NAND_OTP_Entry* entries;
};

// The page state machine's parameters.
struct NAND_API_PARMS {
  uint32_t page_words;            // main plus spare
  uint32_t addr_cycles;
  uint32_t bus_width;
  uint32_t fpga_wait_states;
  uint8_t two_cycle_read;
  uint32_t busy_poll_delay_us;
};
static_assert(sizeof(NAND_API_PARMS) == 24);

#if UINTPTR_MAX == 0xFFFFFFFFu
static_assert(sizeof(StdNandParamsPins) == 72 && offsetof(StdNandParamsPins, block_offset) == 64);
static_assert(sizeof(TDeviceIdArray) == 24);
#endif
