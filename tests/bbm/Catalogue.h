// The delivered catalogue of bad-block schemes: every id with its exact display name and
// file name text. Fixed: schemes mark themselves landed in their rows files
// (SchemeRows.h), never here.
#pragma once

#include <cstdint>
#include <span>

namespace bbm_test {

struct CatalogueEntry {
  uint32_t id;
  const char* name;
  const char* file_name;  // as BBQ_FILE_NAME answers it
};

std::span<const CatalogueEntry> Catalogue();
// null for an id outside the catalogue.
const CatalogueEntry* CatalogueFind(uint32_t id);

}  // namespace bbm_test
