#pragma once

#include <string>
#include <vector>

#include "Balance.h"

/// Draws the win rate (bars) and the median race time (dots) of each level, grouped by world, and
/// writes it as a PNG; false with `error` when the file cannot be written.
bool WriteBalanceChart(const std::string& path, const std::vector<BalanceRow>& rows, std::string& error);
