#pragma once
// The command-line front end.
#include <memory>

#include <CLI/CLI.hpp>

#include "engine/album_export.h"

namespace ae {

// What the command line does instead of a run.
struct CliActions {
  bool version = false;       // print the version
  bool list_devices = false;  // list the attached phones
};

// The parser for the engine's options; fills the given records. Its help texts are in the
// engine's current language.
std::unique_ptr<CLI::App> build_parser(RunOptions& options, CliActions& actions);

// Parses the arguments, runs the engine and returns the process's exit status.
int cli_main(int argc, char** argv);

}  // namespace ae
