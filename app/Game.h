#pragma once

#include "CommandLine.h"

/// Runs the game as `options` ask and returns the process exit code.
int RunGame(const Options& options);
