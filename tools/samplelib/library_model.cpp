#include "tools/samplelib/library_model.h"

namespace samplelib {

std::string asset_path(const Asset& a) { return a.directory + "/" + a.filename; }

std::string companion_filename(const Asset& a) {
  const std::string stem = a.filename.substr(0, a.filename.rfind('.'));
  if (a.directory.starts_with("PhotoData/CPLAssets/") && a.pk % 2 == 1) return stem + "_3.mov";
  return stem + ".MOV";
}

std::string cpl_assets_directory(std::int64_t pk) {
  // Real phones spread these over some hundreds of group folders (group388 and the like).
  return "PhotoData/CPLAssets/group" + std::to_string(pk % CPL_ASSET_GROUPS);
}

}  // namespace samplelib
