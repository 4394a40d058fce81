/*
 * Sets the language before asking the library for attached phones, and heads the list with a count
 * only when it is not empty.
 */
#include "engine/run/phone_list.h"

#include "engine/device/attached_phones.h"
#include "engine/frame/channels.h"

namespace ae {

void list_devices(const RunOptions& options) {
  set_language(options.lang);
  const auto phones = attached_phones(*make_imobile_library());
  if (!phones.empty()) log(t("接続中のiPhone: ", "Attached iPhones: ") + std::to_string(phones.size()));
  log(phone_lines(phones, "   "));
}

}  // namespace ae
