#pragma once

#include <string>

#include "CommandLine.h"

/// Runs the game as `options` ask and returns the process exit code.
int RunGame(const Options& options);

/// The content folder the run uses: --content, else the installed one or the source tree's.
std::string ContentDir(const Options& options);
