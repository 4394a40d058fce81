/*
 * Turns the command line into an Options value that main can use without further checks of phone
 * identities. Options are first gathered into plain lists, then matched by position so that the
 * n-th --udid, --name and --ios belong to the n-th --root. Errors found by CLI11 and by the checks
 * here leave through the same catch block, which ends the process.
 */
#include "tools/devsim/options.h"

#include <CLI/CLI.hpp>

#include <cstdio>

namespace devsim {

namespace {

// Index 0 gives 00008110-000D0E0751A00001 and index 1 ends in 2. The text is 25 characters long,
// so it fits the buffer.
std::string default_udid(size_t index) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "00008110-%016llX", 0x000D0E0751A00000ull + index + 1);
  return buf;
}

// "%d.%d[.%d]", as the client parses ProductVersion.
bool is_version(const std::string& text) {
  // Each round of the loop takes one group of digits and the dot after it. "16.7.2" gives three
  // parts and passes, while "16" gives one and fails.
  int parts = 0;
  size_t i = 0;
  while (i < text.size()) {
    const size_t start = i;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i;
    // No digit where a group should start, as in ".7" or "16..2".
    if (i == start) return false;
    ++parts;
    // Steps over the character after the group, which must be a dot, so "16a" fails here.
    if (i < text.size() && text[i++] != '.') return false;
    // A dot at the very end, as in "16.", would otherwise end the loop without the missing group
    // being noticed.
    if (i == text.size() && text.back() == '.') return false;
  }
  return parts == 2 || parts == 3;
}

}  // namespace

Options parse_options(int argc, char** argv) {
  CLI::App app{"devsim: a simulated iPhone (usbmux, lockdownd and AFC over a UNIX socket or loopback TCP) serving folders"};
  Options o;
  std::vector<std::string> roots, udids, names, versions;
  std::string socket, control;
  app.add_option("--root", roots, "Media root folder of a phone (repeat for more phones)")->required()->check(CLI::ExistingDirectory);
  app.add_option("--socket", socket, "UNIX socket to listen on (its folder must be ours, mode 0700)");
  app.add_option("--tcp", o.tcp, "Also (or instead) listen on TCP 127.0.0.1:PORT, loopback only; port 0 picks a free one");
  app.add_option("--control", control, "UNIX socket for the control commands (same folder rules), or - for standard input and output");
  app.add_option("--control-tcp", o.control_tcp,
                 "One control connection on TCP 127.0.0.1:PORT, loopback only; devsim ends when it closes");
  app.add_option("--udid", udids, "UDID of the phone of the same position (default 00008110-000D0E0751A0000N)");
  app.add_option("--name", names, "Device name of the phone of the same position");
  app.add_option("--ios", versions, "iOS version of the phone of the same position (default 16.7.2)");
  app.add_option("--fault", o.faults, "A control command applied at start, for the whole run (repeatable)");
  app.add_option("--paired", o.paired,
                 "The phone (index or UDID) trusted this PC before: its pair record is in the store (repeatable)");
  std::optional<std::string> key_cache;
  app.add_option("--key-cache", key_cache, "Folder that keeps RSA keys between runs (default: new keys every run)");
  uint64_t idle_ms = 10000;
  app.add_option("--lockdown-idle", idle_ms, "Close a lockdown connection silent for this many ms (default 10000)")
      ->check(CLI::Range(uint64_t{1}, uint64_t{3600000}));
  // The validation errors thrown in this block derive from CLI::ParseError, so they are printed
  // the same way as CLI11's own.
  try {
    app.parse(argc, argv);
    if (socket.empty() && o.tcp.empty()) throw CLI::ValidationError("--socket or --tcp is required");
    // Fewer values than roots are fine, as the remaining phones get defaults. A surplus value
    // would belong to no phone.
    if (udids.size() > roots.size() || names.size() > roots.size() || versions.size() > roots.size())
      throw CLI::ValidationError("--udid, --name and --ios may not outnumber --root");
    for (size_t i = 0; i < roots.size(); ++i) {
      PhoneIdentity id;
      id.root = roots[i];
      id.udid = i < udids.size() ? udids[i] : default_udid(i);
      // The first phone is plain "Test iPhone" and the second is "Test iPhone 2".
      id.name = i < names.size() ? names[i] : (i == 0 ? std::string("Test iPhone") : "Test iPhone " + std::to_string(i + 1));
      id.version = i < versions.size() ? versions[i] : "16.7.2";
      if (id.udid.empty() || id.udid.find_first_of(" \t\n") != std::string::npos)
        throw CLI::ValidationError("--udid", "a UDID has no blanks: " + id.udid);
      if (!is_version(id.version))
        throw CLI::ValidationError("--ios", "the version must look like 16.7.2: " + id.version);
      // Pair records are keyed by UDID, so two phones sharing one would share a record. This also
      // catches a given UDID that equals another phone's default.
      for (const PhoneIdentity& other : o.phones)
        if (other.udid == id.udid) throw CLI::ValidationError("--udid", "two phones with UDID " + id.udid);
      o.phones.push_back(id);
    }
  } catch (const CLI::ParseError& e) {
    // app.exit returns 0 for --help. The various CLI11 error codes are folded into the single
    // status 2.
    const int code = app.exit(e);  // prints help, or the message on standard error
    std::exit(code == 0 ? 0 : 2);
  }
  o.settings.lockdown_idle = std::chrono::milliseconds(idle_ms);
  if (key_cache) o.settings.key_cache = std::filesystem::path(*key_cache);
  o.socket = socket;
  // An empty value leaves the option unset, so main opens no control socket for it.
  if (!control.empty()) o.control = control;
  return o;
}

}  // namespace devsim
