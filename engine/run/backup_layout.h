#pragma once
// Where a backup's names stand beside the album folders: the unsorted tree with its burst folders,
// the media-type folders, and the favourites and hidden folders, under the special names of the
// language the backup ran in. Placing, pruning and verifying all find them here.
#include <filesystem>
#include <optional>
#include <string_view>

#include "engine/frame/names.h"
#include "engine/library/shown_items.h"

namespace ae {

class BackupLayout {
 public:
  BackupLayout(std::filesystem::path out, SpecialNames names);

  const SpecialNames& names() const { return names_; }
  std::filesystem::path unsorted_root() const;
  std::filesystem::path media_root() const;
  // The date folder of an unsorted item.
  std::filesystem::path unsorted(std::optional<double> capture_time) const;
  // The burst's folder inside the date folder of its first frame.
  std::filesystem::path burst(const BurstGroup& burst) const;
  // The date folder of an item in the folder of a media type (a key of MEDIA_TYPES); none for a
  // key that the names do not list.
  std::optional<std::filesystem::path> media(std::string_view type, std::optional<double> capture_time) const;
  std::filesystem::path favorites() const;
  std::filesystem::path hidden() const;

 private:
  std::filesystem::path out_;
  SpecialNames names_;
};

}  // namespace ae
