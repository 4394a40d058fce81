#pragma once
// Unicode's case mappings as tables sorted by code point (generated; see case_tables.cpp).
#include <span>

namespace ae::unicode {

// One code point and what it maps to: up to three code points, unused ones zero.
struct CaseMapping {
  char32_t from;
  char32_t to[3];
};

// Full case folding (statuses C and F), full lower case and full upper case without the
// language- and context-dependent rules. Code points absent from a table map to themselves.
std::span<const CaseMapping> fold_table();
std::span<const CaseMapping> lower_table();
std::span<const CaseMapping> upper_table();

}  // namespace ae::unicode
