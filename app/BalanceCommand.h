#pragma once

#include "CommandLine.h"

/// `knockabout --balance ...`: plays the chosen levels, prints the table and writes balance.json
/// and balance.png into the output folder; returns the process exit code.
int RunBalance(const Options& options);
