// The name a module reports in its raises: the source file's stem, never a build path,
// so that reports are equal on every build.
#pragma once

constexpr const char* SourceStem(const char* path) {
  const char* base = path;
  for (const char* p = path; *p; ++p)
    if (*p == '/' || *p == '\\') base = p + 1;
  return base;
}

// Length of the stem without its extension.
constexpr unsigned SourceStemLength(const char* stem) {
  unsigned n = 0, dot = 0;
  for (; stem[n]; ++n)
    if (stem[n] == '.') dot = n;
  return dot ? dot : n;
}

template <unsigned N>
struct SourceName {
  char text[N + 1] = {};
  constexpr explicit SourceName(const char* stem) {
    for (unsigned i = 0; i < N; ++i) text[i] = stem[i];
  }
};

// THIS_MODULE: the current source module's name, e.g. "StdNand" for .../engine/StdNand.cpp.
#define THIS_MODULE                                                                       \
  ([]() -> const char* {                                                                  \
    static constexpr SourceName<SourceStemLength(SourceStem(__FILE__))> name{SourceStem(__FILE__)}; \
    return name.text;                                                                     \
  }())
