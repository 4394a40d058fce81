/*
 * Hashes a raw combination by mixing its extension and values in order.
 */
#include "engine/library/album_index.h"

namespace ae {

std::size_t RawComboHash::operator()(const RawCombo& c) const {
  std::size_t h = std::hash<std::string>()(c.ext);
  for (const auto& v : c.values) h = h * 31 + std::hash<DbValue>()(v);
  return h;
}

}  // namespace ae
