#pragma once

#include <string>

struct Options;

/// The index in the level list that `--level` names: a list index ("4"), or the world and level
/// a level's caption shows on screen ("2-1"), looked up in the level scenes of `contentDir`. An
/// empty string, or why none: no such level, naming the valid range.
std::string ResolveLevelOption(const Options& options, const std::string& contentDir, int& index);
