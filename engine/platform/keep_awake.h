#pragma once
// Keeping the PC from going to sleep while a backup runs: a sleeping PC would cut the phone off
// halfway. Only Windows is asked; elsewhere these do nothing.
namespace ae::platform {

// Keeps the PC awake (on) or lets it sleep again (off). Applies to the calling thread's requests:
// call both from the same thread.
void keep_awake(bool on);

// Keeps the PC awake from construction to destruction, on the constructing thread.
class KeepAwake {
 public:
  KeepAwake() { keep_awake(true); }
  ~KeepAwake() { keep_awake(false); }
  KeepAwake(const KeepAwake&) = delete;
  KeepAwake& operator=(const KeepAwake&) = delete;
};

}  // namespace ae::platform
