#include "BBSchemeRegistry.h"

#include <cstdio>
#include <cstring>

#include "ErrorCodes.h"
#include "LM_Phapi.h"
#include "Raise.h"
#include "ose/dbgprintf.h"

namespace {

constinit BBSchemeRegistry g_registry;

constexpr std::size_t kListText = 2048;
constexpr std::size_t kListFlush = 1024;

uint32_t IdOf(void* answer) { return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(answer)); }

// The query's id; false when it cannot tell.
bool QueryId(BadBlockMgr::BBSchemeQuery query, uint32_t& id) {
  void* answer = nullptr;
  if (!query || !query(BadBlockMgr::BBQ_UNIQUE_ID, &answer)) return false;
  id = IdOf(answer);
  return true;
}

// The debug channel takes a bounded text per call: hand it the listing in pieces.
void TraceText(const char* text) {
  constexpr int kPiece = 512;
  for (std::size_t n = std::strlen(text); n > 0;) {
    const int take = n > kPiece ? kPiece : static_cast<int>(n);
    dbgprintf("%.*s", take, text);
    text += take;
    n -= static_cast<std::size_t>(take);
  }
}

}  // namespace

BBSchemeRegistry& BBSchemeRegistry::Process() { return g_registry; }

int BBSchemeRegistry::Add(BadBlockMgr::BBSchemeQuery query) {
  if (iNumBBQEntries >= kMaxEntries) {
    dbgprintf("BadBlockMgr::AddBBScheme Over range while iNumBBQEntries = #%d\n", iNumBBQEntries);
    return -1;
  }
  int at = iNumBBQEntries;
  uint32_t id = 0;
  if (QueryId(query, id)) {
    at = 0;
    for (uint32_t other = 0; at < iNumBBQEntries; ++at)
      if (!QueryId(BBQ_Ptrs[at], other) || other > id) break;
  }
  for (int i = iNumBBQEntries; i > at; --i) BBQ_Ptrs[i] = BBQ_Ptrs[i - 1];
  BBQ_Ptrs[at] = query;
  return ++iNumBBQEntries;
}

int BBSchemeRegistry::List() const {
  char text[kListText];
  std::size_t used = static_cast<std::size_t>(
      std::snprintf(text, sizeof text, "Registered Bad Blocking schemes are:\n"));
  for (int i = 0; i < iNumBBQEntries; ++i) {
    const BadBlockMgr::BBSchemeQuery query = BBQ_Ptrs[i];
    if (!query) ExcErrorMsg(ERR_ASSERT, __LINE__, THIS_MODULE, "assert failed: fpQuery!=NULL");
    void* name = nullptr;
    void* id = nullptr;
    void* file = nullptr;
    void* ctor = nullptr;
    const bool ok = query(BadBlockMgr::BBQ_NAME, &name) && query(BadBlockMgr::BBQ_UNIQUE_ID, &id) &&
                    query(BadBlockMgr::BBQ_FILE_NAME, &file) && query(BadBlockMgr::BBQ_CONSTRUCTOR, &ctor);
    const int n = ok ? std::snprintf(text + used, sizeof text - used, "    %-30s\tID=0x%2X  FileName=%-20s\n",
                                     name ? static_cast<const char*>(name) : "", IdOf(id),
                                     file ? static_cast<const char*>(file) : "")
                     : std::snprintf(text + used, sizeof text - used, "Error querying BadBlocking Scheme\n");
    if (n > 0) used = used + static_cast<std::size_t>(n) < sizeof text ? used + static_cast<std::size_t>(n) : sizeof text - 1;
    if (used >= kListFlush) {
      TraceText(text);
      text[0] = 0;
      used = 0;
    }
  }
  if (used) TraceText(text);
  return iNumBBQEntries;
}

bool BBSchemeRegistry::GetCallBack(int id, BadBlockMgr::BBSchemeQuery& out) const {
  out = nullptr;
  for (int i = 0; i < iNumBBQEntries; ++i) {
    uint32_t other = 0;
    if (QueryId(BBQ_Ptrs[i], other) && other == static_cast<uint32_t>(id)) {
      out = BBQ_Ptrs[i];
      return true;
    }
  }
  return false;
}

BadBlockMgr* BBSchemeRegistry::Construct(BadBlockMgr::BB_SCHEME_PARAMS* params, const char* setting_name) const {
  FlashProgAPI* api = params->prog_api_p;
  char name[100];
  std::snprintf(name, sizeof name, "%s", setting_name ? setting_name : "Bad block handling type");
  uint32_t wanted = 0;
  if (!api->SFValueGet(name, &wanted)) HOST_RAISEF(api, ERR_RUNTIME, "Missing parameter: %s", name);

  BadBlockMgr::BBSchemeQuery query = nullptr;
  for (int i = 0; i < iNumBBQEntries && !query; ++i) {
    void* id = nullptr;
    if (BBQ_Ptrs[i] && BBQ_Ptrs[i](BadBlockMgr::BBQ_UNIQUE_ID, &id) && IdOf(id) == wanted) query = BBQ_Ptrs[i];
  }
  if (!query) {
    char format[120];
    std::snprintf(format, sizeof format, "Unsupported %s", name);
    HOST_RAISEF(api, ERR_RUNTIME, "%s ID=0x%2X", format, wanted);
  }
  void* display = nullptr;
  if (!query(BadBlockMgr::BBQ_NAME, &display) || !display)
    HOST_RAISE(api, ERR_RUNTIME, "Error querying BadBlocking Scheme");
  char line[160];
  std::snprintf(line, sizeof line, "Bad blocking scheme = %s", static_cast<const char*>(display));
  api->EvtLogPost(line);
  void* ctor = nullptr;
  if (!query(BadBlockMgr::BBQ_CONSTRUCTOR, &ctor) || !ctor)
    HOST_RAISE(api, ERR_RUNTIME, "Error constructing BadBlocking Scheme");
  return reinterpret_cast<BadBlockMgr::BBSchemeCtor>(ctor)(params);
}

bool BBSchemeQueryAnswer(const char* name, uint32_t id, const char* file_name, BadBlockMgr::BBSchemeCtor ctor,
                         BadBlockMgr::BB_SUPPORT_QUERY_E question, void** out) {
  switch (question) {
    case BadBlockMgr::BBQ_NAME:
      *out = const_cast<char*>(name);
      return true;
    case BadBlockMgr::BBQ_UNIQUE_ID:
      *out = reinterpret_cast<void*>(static_cast<uintptr_t>(id));
      return true;
    case BadBlockMgr::BBQ_FILE_NAME:
      *out = const_cast<char*>(file_name);
      return true;
    case BadBlockMgr::BBQ_CONSTRUCTOR:
      *out = reinterpret_cast<void*>(ctor);
      return true;
  }
  return false;
}

// ---- BadBlockMgr's registry operations, on the process-wide registry ----

int BadBlockMgr::AddBBScheme(BBSchemeQuery query) { return g_registry.Add(query); }

int BadBlockMgr::GetAllBBSchemes() { return g_registry.List(); }

BadBlockMgr* BadBlockMgr::Construct(BB_SCHEME_PARAMS* params, const char* setting_name) {
  return g_registry.Construct(params, setting_name);
}

bool BadBlockMgr::GetBBSchemeCallBack(int id, BBSchemeQuery& out) { return g_registry.GetCallBack(id, out); }

bool BadBlockMgr::BBSchemeGetName(BBSchemeQuery query, const char** name) {
  *name = nullptr;
  void* answer = nullptr;
  if (!query || !query(BBQ_NAME, &answer) || !answer) return false;
  *name = static_cast<const char*>(answer);
  return true;
}

bool BadBlockMgr::BBSchemeContruct(BBSchemeQuery query, BB_SCHEME_PARAMS* params, BadBlockMgr** out) {
  void* ctor = nullptr;
  if (!query || !query(BBQ_CONSTRUCTOR, &ctor) || !ctor) return false;
  *out = reinterpret_cast<BBSchemeCtor>(ctor)(params);
  return true;
}

// ---- placement in the object buffer ----

void* BadBlockMgr::operator new(std::size_t size, ALIGNED_BUF_E placement) {
  (void)placement;
  void* p = LM_Phapi::AlignedBufGet(static_cast<uint32_t>(size));
  // Without a host the buffer answers null instead of raising; no object is built then.
  if (!p) ExcErrorMsg(ERR_ALIGNED_BUF, __LINE__, THIS_MODULE, "no buffer for the bad block scheme");
  return p;
}

void BadBlockMgr::operator delete(void* p, ALIGNED_BUF_E placement) {
  (void)placement;
  if (p) LM_Phapi::AlignedBufFree(p);
}

void BadBlockMgr::operator delete(void* p) {
  if (p) LM_Phapi::AlignedBufFree(p);
}

void BadBlockMgr::DeleteObj() {
  this->~BadBlockMgr();
  LM_Phapi::AlignedBufFree(this);
}
