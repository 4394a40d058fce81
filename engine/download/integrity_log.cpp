#include "engine/download/integrity_log.h"

#include <utility>

#include "engine/frame/channels.h"
#include "engine/platform/file_system.h"
#include "engine/platform/final_name.h"
#include "engine/platform/link_guards.h"

namespace ae {

IntegrityLog::IntegrityLog(std::filesystem::path cache) : cache_(std::move(cache)) {
  LoadedRecord loaded = load_record(cache_);
  if (loaded.damage) {
    damaged_ = true;
    log(damage_text(*loaded.damage));
    return;
  }
  entries_ = std::move(loaded.entries);
  unfinished_ = std::move(loaded.journal);
  unsaved_ = loaded.has_journal;
}

void IntegrityLog::add(std::string_view asset, const FileDigest& digest) {
  if (damaged_ || !recordable(asset)) return;
  if (!journal_) {
    const auto journal = journal_path(cache_);
    _drop_link_before_write(journal);
    journal_.emplace(journal, platform::LocalFile::Mode::append);
    platform::flush_folder(cache_);
  }
  // One write per entry: a crash can cut only the last line short, which loading leaves out.
  const std::string line = entry_line(asset, digest);
  journal_->write(line.data(), line.size());
  entries_.insert_or_assign(asset, digest);
  unsaved_ = true;
}

void IntegrityLog::save() {
  if (damaged_ || !unsaved_) return;
  if (journal_) {
    journal_->sync();
    journal_->close();
    journal_.reset();
  }
  write_record(cache_, entries_);
  // The record now holds every line of the journal; a journal that outlived a failed removal is
  // folded in again by the next backup, to the same entries.
  std::error_code ignored;
  platform::remove(journal_path(cache_), ignored);
  unsaved_ = false;
}

}  // namespace ae
