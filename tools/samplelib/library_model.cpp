/*
 * Derives an item's relative path and its companion movie's name from the stored names.
 */
#include "tools/samplelib/library_model.h"

namespace samplelib {

std::string asset_path(const Asset& a) { return a.directory + "/" + a.filename; }

std::string companion_filename(const Asset& a) {
  return a.filename.substr(0, a.filename.rfind('.')) + ".MOV";
}

}  // namespace samplelib
