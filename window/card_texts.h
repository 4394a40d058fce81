#pragma once
// Texts and looks of the step buttons, the device card and the idle progress card, decided from the
// window's state in the language asked for.
#include <map>
#include <string>
#include <string_view>

#include "window/settings.h"
#include "window/window_state.h"

namespace ae::gui {

enum class StepLook { current, done, plain };

// The step to take next: 3 once step 2 has succeeded, else 2 once step 1 has, else 1.
int current_step(const std::map<int, bool>& step_done);
StepLook step_look(int step, const std::map<int, bool>& step_done);

// "1   Check connection": the step number, three spaces and the step's label.
std::string step_button_text(int step, std::string_view lang);

// The idle card's line: when the last successful backup ended and how many items it covered.
std::string last_backup_text(const Settings& settings, std::string_view lang);

// The device card's name line: the phone's own name, or "iPhone" before a connection check.
std::string device_name_text(const DeviceRecord& device, std::string_view lang);
// Its sub-line: "iOS 17.5  ·  Connected" after a connection check, before it how to make one.
std::string device_sub_text(const DeviceRecord& device, std::string_view lang);

}  // namespace ae::gui
