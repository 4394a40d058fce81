// Which media-type folders a backup builds, and the date folders inside the trees.
#include <gtest/gtest.h>

#include "engine/frame/language.h"
#include "engine/frame/names.h"
#include "engine/platform/paths.h"
#include "engine/run/media_selection.h"

namespace ae {
namespace {
using Option = std::variant<std::string, std::vector<std::string>>;

TEST(WantedMediaTypes, TextsAndListsInListingOrder) {
  const std::vector<std::string_view> all(MEDIA_TYPES.begin(), MEDIA_TYPES.end());
  const std::vector<std::pair<Option, std::vector<std::string_view>>> cases = {
      {std::string("all"), all},
      {std::string("none"), {}},
      {std::string(""), {}},
      {std::string("ビデオ"), {"ビデオ"}},
      {std::string(" セルフィー ,\tビデオ,no such type,, ビデオ"), {"ビデオ", "セルフィー"}},
      {std::string("ALL"), {}},                       // keys are exact
      {std::string("Live Photos"), {"Live Photos"}},  // a key with a space inside
      {std::vector<std::string>{}, {}},
      {std::vector<std::string>{"セルフィー", "画面録画", "x"}, {"画面録画", "セルフィー"}},
      {std::vector<std::string>{"all"}, {}},  // a list holds keys only
  };
  for (const auto& [option, wanted] : cases) {
    const std::string shown = std::holds_alternative<std::string>(option) ? std::get<std::string>(option) : "(list)";
    EXPECT_EQ(wanted_media_types(option), wanted) << shown;
  }
}

TEST(DateFolder, YearAndMonthOrTheNoDateName) {
  // 2023-07-14 23:59:59 and 2024-01-01 00:00:00 as capture times (already local wall-clock).
  EXPECT_EQ(date_folder(1689379199.0), std::filesystem::path("2023") / "2023-07");
  EXPECT_EQ(date_folder(1704067200.0), std::filesystem::path("2024") / "2024-01");
  for (const std::optional<double> none : {std::optional<double>(), std::optional<double>(0.0),
                                            std::optional<double>(1e300)}) {
    set_language("ja");
    EXPECT_EQ(date_folder(none), platform::from_utf8("日付不明"));
    set_language("en");
    EXPECT_EQ(date_folder(none), std::filesystem::path("UnknownDate"));
  }
  set_language("ja");
}

}  // namespace
}  // namespace ae
