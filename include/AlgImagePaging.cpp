#include "AlgImagePaging.h"

AlgImagePaging::~AlgImagePaging() = default;

bool AlgImagePaging::IsSupported(ALG_SUPPORT_QUERY_E query, void** out) {
  if (out) *out = nullptr;
  return query == SUPPORT_IMAGE_PAGING;
}
