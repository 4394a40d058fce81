#pragma once
// The command-line front end.
#include <memory>

#include <CLI/CLI.hpp>

#include "engine/album_export.h"

namespace ae {

// The parser for the engine's options; fills the given record.
std::unique_ptr<CLI::App> build_parser(RunOptions& options);

// Parses the arguments, runs the engine and returns the process's exit status.
int cli_main(int argc, char** argv);

}  // namespace ae
