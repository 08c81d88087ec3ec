// Operations on an image window. The host reaches them by converting its HBAlgorithm
// view of a FlashAlg64-family object to this view (a plain base conversion).
#pragma once

#include "AlgorithmTypes.h"
#include "ImagePageInfo.h"

class AlgImagePaging : public AlgorithmTypes {
 public:
  virtual ~AlgImagePaging();
  // ALG_RESULT_E codes.
  virtual int Program(ImagePageInfo& info) = 0;
  virtual int Verify(ImagePageInfo& info) = 0;
  virtual int VerifySecProt() = 0;
  virtual int Read(ImagePageInfo& info) = 0;
  // *out is set to null when out is given; true for the image operations only.
  virtual bool IsSupported(ALG_SUPPORT_QUERY_E query, void** out);
};
