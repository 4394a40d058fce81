/*
 * Writes the files that the planned items stand for: the original, the Live Photo movie and, for
 * an edited item, the render folder. write_dcim_files walks the assets and hands each file to one
 * ContentWriter, which fills it with noise derived from the seed and a serial number based on the
 * item's key. The contents therefore don't depend on the order of writing. A failed open, write or
 * close throws and leaves the files written so far in place.
 */
#include "tools/samplelib/dcim_files.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "tools/samplelib/random_streams.h"
#include "tools/samplelib/seeded_random.h"

namespace samplelib {
namespace {

namespace fs = std::filesystem;

// Must stay a multiple of 8, because fill stores eight bytes at a time and checks for the end of
// the buffer only between them.
constexpr std::size_t CHUNK = 1 << 20;

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};

// Reads errno, so it has to be called right after the failed call, before another one can change
// it.
[[noreturn]] void fail(const char* what, const fs::path& file) {
  throw std::runtime_error(std::string("cannot ") + what + " " + file.string() + ": " + std::strerror(errno));
}

class ContentWriter {
 public:
  explicit ContentWriter(std::uint64_t seed) : seed_(seed), buffer_(CHUNK) {}

  // The file's bytes depend only on the seed, its serial number and its name.
  void write(const fs::path& file, std::uint64_t serial, std::uint64_t size) {
#ifdef _WIN32
    std::unique_ptr<std::FILE, FileCloser> f(_wfopen(file.c_str(), L"wb"));
#else
    std::unique_ptr<std::FILE, FileCloser> f(std::fopen(file.c_str(), "wb"));
#endif
    if (!f) fail("create", file);
    SeededRandom rng(derive_seed(seed_, serial));
    const std::string header = "sample phone file " + file.filename().string() + "\n";
    bool first = true;
    for (std::uint64_t left = size; left > 0;) {
      fill(rng);
      // A file shorter than the header gets only its start: 10 bytes hold "sample pho". A size of
      // 0 never gets here and leaves an empty file.
      if (first) std::memcpy(buffer_.data(), header.data(), std::min(header.size(), buffer_.size()));
      first = false;
      const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(left, buffer_.size()));
      if (std::fwrite(buffer_.data(), 1, n, f.get()) != n) fail("write", file);
      left -= n;
    }
    // Buffered data may reach the disk only here, so a full disk can show up as a failed close.
    // release keeps the deleter from closing the file a second time.
    if (std::fclose(f.release()) != 0) fail("write", file);
  }

 private:
  void fill(SeededRandom& rng) {
    for (std::size_t i = 0; i < buffer_.size(); i += sizeof(std::uint64_t)) {
      // Little-endian whatever the machine, so that the bytes are the same everywhere.
      const std::uint64_t v = rng.next();
      for (std::size_t b = 0; b < sizeof v; ++b) buffer_[i + b] = static_cast<char>(v >> (8 * b));
    }
  }

  std::uint64_t seed_;
  std::vector<char> buffer_;
};

// The render folder of an edited item, as the phone's Photos app keeps it.
fs::path render_folder(const fs::path& root, const Asset& a) {
  // DCIM/100APPLE/IMG_0007.HEIC leads to PhotoData/Mutations/DCIM/100APPLE/IMG_0007/Adjustments
  // under the root.
  const std::string stem = a.filename.substr(0, a.filename.rfind('.'));
  return root / "PhotoData" / "Mutations" / fs::path(a.directory) / stem / "Adjustments";
}

// What the app writes for an edit: the render of the photo or the video (render_name), an edited
// Live Photo's movie render too, and beside them the recipe and a working file, which are no
// photos.
void write_edit(ContentWriter& writer, const fs::path& root, const Asset& a) {
  const fs::path folder = render_folder(root, a);
  fs::create_directories(folder);
  const std::string render = render_name(a.filename);
  // Originals use twice the key and the number after it; adding 2^40 sets the edits apart from
  // them. Item 3 takes 2^40 + 6 to 2^40 + 9.
  const auto serial = static_cast<std::uint64_t>(a.pk) * 2 + (std::uint64_t{1} << 40);
  // The + 1 keeps the render from being empty, even for a size of 0 or 1.
  writer.write(folder / render, serial, a.size / 2 + 1);
  if (a.kind->live_pair) writer.write(folder / "FullSizeRender.mov", serial + 1, a.companion_size / 2 + 1);
  writer.write(folder / "Adjustments.plist", serial + 2, 300);
  writer.write(folder / ("Penultimate" + render), serial + 3, a.size / 2 + 1);
}

}  // namespace

std::string render_name(const std::string& filename) {
  std::string ext = filename.substr(filename.rfind('.') + 1);
  for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (ext == "mov" || ext == "mp4") return "FullSizeRender.mov";
  return ext == "heic" ? "FullSizeRender.heic" : "FullSizeRender.jpg";
}

FileTotals write_dcim_files(const fs::path& root, const Library& library, std::uint64_t seed) {
  ContentWriter writer(derive_seed(seed, static_cast<std::uint64_t>(Stream::file_contents)));
  FileTotals totals;
  std::string made_directory;
  for (const Asset& a : library.assets) {
    // Skips the movie and the edit files as well as the original.
    if (a.cloud_only) continue;
    const fs::path folder = root / a.directory;
    // Saves a call while the directory stays the same; coming back to one that already exists is
    // no error.
    if (a.directory != made_directory) {
      fs::create_directories(folder);
      made_directory = a.directory;
    }
    const auto serial = static_cast<std::uint64_t>(a.pk) * 2;
    writer.write(folder / a.filename, serial, a.size);
    ++totals.files;
    totals.bytes += a.size;
    if (a.kind->live_pair) {
      writer.write(folder / companion_filename(a), serial + 1, a.companion_size);
      ++totals.files;
      totals.bytes += a.companion_size;
    }
    if (a.edited) write_edit(writer, root, a);
  }
  return totals;
}

}  // namespace samplelib
