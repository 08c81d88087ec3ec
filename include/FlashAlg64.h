// The image-window algorithm: AlgImagePaging first, then FlashAlg and Alg64. Because
// AlgImagePaging comes first, the host's HBAlgorithm view and the AlgImagePaging view
// of one object lie apart by the AlgImagePaging part; convert between them only by base
// conversions (static_cast<FlashAlg64*> of the FlashAlg view, then an implicit upcast).
#pragma once

#include "Alg64.h"
#include "AlgImagePaging.h"
#include "FlashAlg.h"

class FlashAlg64 : public AlgImagePaging, public FlashAlg, public Alg64 {
 public:
  FlashAlg64(DEVPARMS* parms, DEVPINS* pins, DEVSECTORS* sectors, ALGO_TYPE_E type,
             DEVSECTORGROUPS* groups = nullptr, DEVPARMS_64* parms64 = nullptr);
  ~FlashAlg64() override;

  // The argument-less forms keep FlashAlg's defaults.
  using FlashAlg::Program;
  using FlashAlg::Read;
  using FlashAlg::Verify;

  int Program(ImagePageInfo& info) override;
  int Verify(ImagePageInfo& info) override;
  int VerifySecProt() override;
  int Read(ImagePageInfo& info) override;
  virtual int ReadSecProt();

  void PowerUp() override;
  void PowerDown() override;
  int IDCheck() override;
  int BlankCheck() override;
  int Erase() override;
  int Protect() override;
  int Function1(void* arg, int n) override;
  int Function2(void* arg, int n) override;
  int Function3(void* arg, int n) override;
  int Op1(void* arg, int n) override;
  int Op2(void* arg, int n) override;
  int Op3(void* arg, int n) override;
  int EraseBlock(int block) override;
  int ProgramBlock(int block) override;
  int ProtectBlock(int block) override;
};

// The image-operation view of a FlashAlg64-family object that the host holds by its
// HBAlgorithm view (AlgoTypeGet 5, 8 or 9).
inline AlgImagePaging* ImagePagingView(HBAlgorithm* host_view) { return static_cast<FlashAlg64*>(host_view); }
