// The scheme registry: one query operation per scheme module, in ascending id order,
// filled before the application process starts and only read afterwards.
//
// Adding a scheme touches no shared file:
//  1. Write its module, bbm/schemes/<family>/<Module>.cpp (with its header beside it),
//     named as the scheme's file name without the "..\": the registry derives the file
//     name text from the source file, so the two cannot differ.
//  2. Give the class the 14-argument constructor (BB_SCHEME_CTOR_PARAMS, passed on as
//     BB_SCHEME_CTOR_ARGS) and a static Construct that returns
//     ConstructScheme<Class>(params) (or ConstructScheme<Class>(params, mark_offset)).
//  3. End the module with one line, outside any namespace:
//         BB_SCHEME_MODULE(227, "Skip_QD_BBT", BBMgr_QD_BBT::Construct)
//     It defines the module's registration record and QueryBBScheme and registers them
//     from the module's static initialiser. The module is part of the object library,
//     so the linker drops nothing; entries are kept sorted by id, so the order of the
//     static initialisers does not matter.
//  4. Add the scheme's bench rows and its catalogue mark in one file of its own,
//     tests/bbm/rows/<Module>.cpp (see tests/bbm/SchemeRows.h); the test build picks
//     up every file there.
#pragma once

#include <cstdint>

#include "BadBlockMgr.h"
#include "SourceFile.h"

class BBSchemeRegistry {
 public:
  static constexpr int kMaxEntries = 256;

  constexpr BBSchemeRegistry() = default;
  BBSchemeRegistry(const BBSchemeRegistry&) = delete;
  BBSchemeRegistry& operator=(const BBSchemeRegistry&) = delete;

  // The registry every scheme module registers with (constant-initialised, so it is
  // ready before the first module's initialiser runs).
  static BBSchemeRegistry& Process();

  // Enters the query in ascending id order (after entries of the same id, so the first
  // registered of two wins; a query that cannot tell its id goes last) and returns the
  // new count. A full registry enters nothing, traces and returns -1.
  int Add(BadBlockMgr::BBSchemeQuery query);
  int Count() const { return iNumBBQEntries; }
  BadBlockMgr::BBSchemeQuery Entry(int index) const { return BBQ_Ptrs[index]; }

  // Writes the registry to the debug channel; returns the count. A null entry raises
  // ERR_ASSERT.
  int List() const;
  // Builds the scheme the setting selects (null name: "Bad block handling type").
  BadBlockMgr* Construct(BadBlockMgr::BB_SCHEME_PARAMS* params, const char* setting_name) const;
  // The first query whose id answer equals id; out is null and the result false when none.
  bool GetCallBack(int id, BadBlockMgr::BBSchemeQuery& out) const;

 private:
  BadBlockMgr::BBSchemeQuery BBQ_Ptrs[kMaxEntries] = {};
  int iNumBBQEntries = 0;
};

// The answer of a module's query operation: questions 0 to 3 store the record's name,
// id, file name or constructor in *out and answer true; others answer false.
bool BBSchemeQueryAnswer(const char* name, uint32_t id, const char* file_name, BadBlockMgr::BBSchemeCtor ctor,
                         BadBlockMgr::BB_SUPPORT_QUERY_E question, void** out);

// The file name text: "..\" and the module's name.
template <unsigned N>
struct BBSchemeFileName {
  char text[N + 4] = {};
  constexpr explicit BBSchemeFileName(const char* stem) {
    text[0] = '.', text[1] = '.', text[2] = '\\';
    for (unsigned i = 0; i < N; ++i) text[3 + i] = stem[i];
  }
};

// The registration record of one scheme module and its static registration.
#define BB_SCHEME_MODULE(id, name, ctor)                                                          \
  namespace {                                                                                     \
  constexpr BBSchemeFileName<SourceStemLength(SourceStem(__FILE__))> BBFileNameText{SourceStem(__FILE__)}; \
  const char* const BBSchemeName = name;                                                          \
  const char* const BBFileName = BBFileNameText.text;                                             \
  const uint32_t BBUniqueID = id;                                                                 \
  const BadBlockMgr::BBSchemeCtor fpBBSchemeCtr = ctor;                                           \
  bool QueryBBScheme(BadBlockMgr::BB_SUPPORT_QUERY_E question, void** out) {                      \
    return BBSchemeQueryAnswer(BBSchemeName, BBUniqueID, BBFileName, fpBBSchemeCtr, question, out); \
  }                                                                                               \
  [[maybe_unused]] const int BBDummy = BadBlockMgr::AddBBScheme(QueryBBScheme);                  \
  }
