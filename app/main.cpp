/*
 * Runs either the balance command or the game, once help and version requests have been answered.
 * A rejected command line exits with 2, a standard exception during the run with 1; otherwise the
 * command's own result is the exit code.
 */
#include <iostream>
#include <string>
#include <vector>

#include "BalanceCommand.h"
#include "CommandLine.h"
#include "Game.h"

int main(int argc, char** argv) {
    std::string error;
    const auto options = ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc), error);
    if (!options) {
        std::cerr << "knockabout: " << error << '\n';
        return 2;
    }
    if (options->help) {
        std::cout << UsageText();
        return 0;
    }
    if (options->version) {
        std::cout << "knockabout " << KNOCKABOUT_VERSION << '\n';
        return 0;
    }
    try {
        return options->balance ? RunBalance(*options) : RunGame(*options);
    } catch (const std::exception& e) {
        std::cerr << "knockabout: " << e.what() << '\n';
        return 1;
    }
}
