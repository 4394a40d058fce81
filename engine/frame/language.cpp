#include "engine/frame/language.h"

#include <atomic>
#include <cctype>

namespace ae {
namespace {
// Written by the window only while no job runs and by run() at its start; read by both threads.
std::atomic<bool> english{false};
}  // namespace

void set_language(std::string_view lang) {
  english = lang.size() >= 2 && std::tolower(static_cast<unsigned char>(lang[0])) == 'e' &&
            std::tolower(static_cast<unsigned char>(lang[1])) == 'n';
}

void set_language_default() { english = false; }

std::string current_language() { return english ? "en" : "ja"; }

std::string t(std::string_view ja, std::string_view en) { return std::string(english ? en : ja); }

}  // namespace ae
