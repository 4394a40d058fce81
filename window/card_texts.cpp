/*
 * Stateless helpers that derive the card and button texts from the state passed in; the step
 * functions share one rule for which step comes next, and missing or mistyped settings end in a
 * fallback text or an empty string.
 */
#include "window/card_texts.h"

#include "window/texts.h"

namespace ae::gui {
namespace {

bool done(const std::map<int, bool>& step_done, int step) {
  const auto it = step_done.find(step);
  return it != step_done.end() && it->second;
}

std::string member_text(const Settings& object, const char* key) {
  const auto it = object.find(key);
  return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}

}  // namespace

// Step 2 decides alone, so {2: true} gives 3 even without step 1. Step 3 is the highest answer,
// also once it is done.
int current_step(const std::map<int, bool>& step_done) {
  if (done(step_done, 2)) return 3;
  return done(step_done, 1) ? 2 : 1;
}

StepLook step_look(int step, const std::map<int, bool>& step_done) {
  // Tested before done, so a finished step 3 still looks current while step 2 is done.
  if (step == current_step(step_done)) return StepLook::current;
  return done(step_done, step) ? StepLook::done : StepLook::plain;
}

std::string step_button_text(int step, std::string_view lang) {
  const auto key = step_key(step);
  return std::to_string(step) + "   " + (key ? std::string(text_in(*key, lang)) : std::string());
}

std::string last_backup_text(const Settings& settings, std::string_view lang) {
  const std::string head = std::string(text_in("last_backup", lang)) + ": ";
  const auto last = settings.find("last_backup");
  // A missing, empty or non-object record reads as never.
  if (last == settings.end() || !last->is_object() || last->empty()) return head + std::string(text_in("never", lang));
  return head + member_text(*last, "when") + "   " + member_text(*last, "items") + " " +
         std::string(text_in("items", lang));
}

std::string device_name_text(const DeviceRecord& device, std::string_view lang) {
  return device.name ? *device.name : std::string(text_in("device", lang));
}

std::string device_sub_text(const DeviceRecord& device, std::string_view lang) {
  // A phone that waits for the user comes before a known version, which may stem from an earlier
  // check.
  if (device.waiting == PhoneWait::trust) return std::string(text_in("dev_wait_trust", lang));
  if (device.waiting == PhoneWait::unlock) return std::string(text_in("dev_wait_unlock", lang));
  if (!device.version) return std::string(text_in("dev_none", lang));
  return "iOS " + *device.version + "  ·  " + std::string(text_in("dev_ok", lang));
}

}  // namespace ae::gui
