/*
 * Plays a set of levels many times in separate worker processes and condenses the outcomes into
 * statistics per level. PlayBalanceRaces builds one record for each pairing of level and seed,
 * keeps a limited number of workers running and fills the records in as they end, fail or run over
 * time. The workers hand their results back through a JSON report in their own directory, so a
 * crash costs one race and not the whole run. SummariseBalance turns the finished records into
 * rows, which BalanceTable prints as text and BalanceJson writes out together with the single
 * races.
 */
#include "Balance.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <thread>

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

/// A worker process under way.
struct Worker {
    pid_t pid = -1;
    // Index into the list of races in PlayBalanceRaces, through which the outcome finds its record
    // whatever order the workers end in.
    std::size_t race = 0;
    fs::path dir;
    // Taken from a steady clock, so a change of the system time cannot trigger or delay the
    // timeout.
    Clock::time_point started;
};

// Two decimals, so 0.5 becomes "0.50"; used for worker arguments as well as for the failure text.
std::string SecondsText(double seconds) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", seconds);
    return text;
}

/// Starts the worker of `race` in `dir`; its output goes to worker.log there. -1 when it cannot.
pid_t Spawn(const BalanceSettings& settings, const BalanceRace& race, const fs::path& dir) {
    // The first element of the command is what execv runs, and execv does not search PATH, so it
    // has to be a path to the program.
    std::vector<std::string> args = settings.worker;
    const std::vector<std::string> own = {
        "--headless", "--autoplay", "--no-analytics", "--level", std::to_string(race.level), "--seed",
        std::to_string(race.seed), "--skill", SecondsText(settings.skill), "--races", "1",
        // The boot and the pre-race screen come before the race.
        "--seconds", SecondsText(settings.raceLimit + 10), "--report", (dir / "report.json").string(),
        "--data-dir", (dir / "data").string()};
    args.insert(args.end(), own.begin(), own.end());
    args.insert(args.end(), settings.workerArguments.begin(), settings.workerArguments.end());
    // These pointers lead into the strings of args, so args must not change between here and
    // execv.
    std::vector<char*> argv;
    for (std::string& arg : args) {
        argv.push_back(arg.data());
    }
    // execv finds the end of the arguments by this null pointer.
    argv.push_back(nullptr);
    // Built before fork so that the child allocates nothing before execv; if the parent has other
    // threads, an allocation there could wait forever on a lock one of them held.
    const std::string log = (dir / "worker.log").string();
    const pid_t pid = fork();
    if (pid == 0) {
        const int fd = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        // If the log cannot be opened, the worker still runs and writes to the parent's output.
        if (fd >= 0) {
            dup2(fd, STDOUT_FILENO);
            dup2(fd, STDERR_FILENO);
            close(fd);
        }
        execv(argv[0], argv.data());
        // Reached only when execv failed. _exit skips the exit handlers and stream buffers copied
        // from the parent, which would otherwise run or be written twice. Spawn has already
        // returned a valid pid by then, so the failure shows up later in Collect as "exited with
        // 127".
        _exit(127);
    }
    return pid;
}

/// Reads the race a finished worker reported; false with `why` when there is none.
bool ReadRace(const fs::path& report, RaceRecord& record, std::string& why) {
    std::ifstream in(report);
    // A missing file gives null and broken JSON a discarded value instead of an exception; neither
    // is an array, so both end in the failure text below.
    const nlohmann::json races = in ? nlohmann::json::parse(in, nullptr, false) : nlohmann::json();
    for (const auto& entry : races.is_array() ? races : nlohmann::json::array()) {
        if (!entry.is_object() || !entry.contains("result")) {
            continue;  // a purchase
        }
        record.won = entry.value("result", "") == "win";
        record.scene = entry.value("scene", "");
        if (entry.contains("place") && entry["place"].is_number_integer()) {
            record.place = entry["place"].get<int>();
        }
        record.seconds = entry.value("time", 0.0);
        record.knockdowns = KnockdownsFromJson(entry.value("knockdowns", nlohmann::json::array()));
        record.fell = entry.value("fell", false);
        if (entry.contains("lostAt") && entry["lostAt"].is_string()) {
            record.lostAt = entry["lostAt"].get<std::string>();
        }
        // The first race entry decides; later ones are not looked at.
        return true;
    }
    why = "no race decided in the time limit";
    return false;
}

// Sorts the wait status into crash, bad exit code or normal end. The report is read only after
// exit code 0, so a worker that wrote a result and then crashed still counts as failed.
void Collect(const Worker& worker, int status, BalanceRace& race) {
    if (WIFSIGNALED(status)) {
        race.failed = true;
        race.failure = "crashed (signal " + std::to_string(WTERMSIG(status)) + ")";
    } else if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        race.failed = true;
        race.failure = "exited with " + std::to_string(WIFEXITED(status) ? WEXITSTATUS(status) : -1);
    } else if (std::string why; !ReadRace(worker.dir / "report.json", race.record, why)) {
        race.failed = true;
        race.failure = why;
    }
}

// Interpolates between the two nearest ranks. For 10, 20, 30, 40 and a fraction of 0.9 the rank is
// 2.7, which gives 30 + 10 * 0.7 = 37. The values are taken by copy because they get sorted.
double Percentile(std::vector<double> values, double fraction) {
    if (values.empty()) {
        return 0;
    }
    std::sort(values.begin(), values.end());
    const double rank = fraction * static_cast<double>(values.size() - 1);
    const auto low = static_cast<std::size_t>(std::floor(rank));
    // Held at the last element, for a single value or a fraction of 1.
    const std::size_t high = std::min(low + 1, values.size() - 1);
    return values[low] + (values[high] - values[low]) * (rank - static_cast<double>(low));
}

}  // namespace

// Index counts from 0 with five levels to a group: 7 gives "Level 2-3".
std::string LevelCaption(int index) {
    return "Level " + std::to_string(index / 5 + 1) + "-" + std::to_string(index % 5 + 1);
}

// Returns the races by level and then seed, regardless of which ended first. It polls from the
// calling thread, which is also where progress runs, once for each race, failed ones included.
std::vector<BalanceRace> PlayBalanceRaces(const BalanceSettings& settings,
                                          const std::function<void(int, int)>& progress) {
    std::vector<BalanceRace> races;
    for (const int level : settings.levels) {
        for (int seed = 0; seed < settings.seeds; ++seed) {
            races.push_back({level, static_cast<std::uint64_t>(seed), false, {}, {}});
        }
    }
    const fs::path work = fs::path(settings.out) / "races";
    std::vector<Worker> running;
    std::size_t next = 0;
    int done = 0;
    const auto total = static_cast<int>(races.size());
    while (next < races.size() || !running.empty()) {
        // At least one worker is allowed even when jobs is 0 or negative; otherwise the outer loop
        // would never end.
        while (next < races.size() && static_cast<int>(running.size()) < std::max(1, settings.jobs)) {
            BalanceRace& race = races[next];
            const fs::path dir =
                work / ("level" + std::to_string(race.level + 1) + "-seed" + std::to_string(race.seed));
            std::error_code ec;
            // Clears what an earlier run left, so that an old report.json cannot pass for this
            // worker's result.
            fs::remove_all(dir, ec);
            fs::create_directories(dir, ec);
            const pid_t pid = Spawn(settings, race, dir);
            if (pid < 0) {
                race.failed = true;
                race.failure = "could not start a worker";
                progress(++done, total);
            } else {
                running.push_back({pid, next, dir, Clock::now()});
            }
            ++next;
        }
        bool changed = false;
        for (auto it = running.begin(); it != running.end();) {
            int status = 0;
            // WNOHANG returns 0 while the worker still runs, so a worker that has ended is judged
            // by its result even if the timeout has passed too.
            const pid_t ended = waitpid(it->pid, &status, WNOHANG);
            const double seconds = std::chrono::duration<double>(Clock::now() - it->started).count();
            if (ended == 0 && seconds <= settings.workerTimeout) {
                ++it;
                continue;
            }
            BalanceRace& race = races[it->race];
            if (ended == 0) {
                kill(it->pid, SIGKILL);
                // Reaps the killed process so it does not stay a zombie. The status is not passed
                // to Collect, which would report the kill as a crash.
                waitpid(it->pid, &status, 0);
                race.failed = true;
                race.failure = "hung (killed after " + SecondsText(settings.workerTimeout) + " s)";
            } else {
                Collect(*it, status, race);
            }
            // erase already yields the next worker, so the iterator is not advanced here.
            it = running.erase(it);
            progress(++done, total);
            changed = true;
        }
        // Sleeps only when nothing ended, so a freed slot is refilled at once.
        if (!changed) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }
    return races;
}

// Gives one row for each entry of levels, in that order, even when no race of that level was
// played.
std::vector<BalanceRow> SummariseBalance(const std::vector<BalanceRace>& races,
                                         const std::vector<int>& levels,
                                         const std::vector<std::string>& sceneNames) {
    std::vector<BalanceRow> rows;
    for (const int level : levels) {
        BalanceRow row;
        row.level = level;
        row.scene = level < static_cast<int>(sceneNames.size()) ? sceneNames[level] : std::string();
        std::vector<double> times;
        std::map<std::string, int> lostAt;
        int knockdowns = 0;
        int falls = 0;
        for (const BalanceRace& race : races) {
            if (race.level != level) {
                continue;
            }
            ++row.races;
            // Failed races count in races and failed only; times, places and averages leave them
            // out.
            if (race.failed) {
                ++row.failed;
                continue;
            }
            const RaceRecord& r = race.record;
            row.wins += r.won ? 1 : 0;
            if (r.place && *r.place >= 1) {
                // Places count from 1 and the list grows as needed: a first result of place 3
                // gives 0, 0, 1.
                row.places.resize(std::max<std::size_t>(row.places.size(), *r.place), 0);
                ++row.places[*r.place - 1];
            }
            // Lost races are included, so the median and p90 cover wins and losses alike.
            times.push_back(r.seconds);
            knockdowns += static_cast<int>(r.knockdowns.size());
            falls += r.fell ? 1 : 0;
            if (!r.won) {
                ++row.losses;
                ++lostAt[r.lostAt.empty() ? "outrun" : r.lostAt];
            }
        }
        // May be 0 when all races failed, hence the checks before the divisions below.
        const int played = row.races - row.failed;
        row.medianSeconds = Percentile(times, 0.5);
        row.p90Seconds = Percentile(times, 0.9);
        row.knockdownsPerRace = played > 0 ? static_cast<double>(knockdowns) / played : 0;
        row.fallsPerRace = played > 0 ? static_cast<double>(falls) / played : 0;
        for (const auto& [where, count] : lostAt) {
            // The map is sorted by name and the comparison is strict, so on a tie the
            // alphabetically first cause wins.
            if (count > row.lostAtCount) {
                row.lostAt = where;
                row.lostAtCount = count;
            }
        }
        rows.push_back(row);
    }
    return rows;
}

std::string BalanceTable(const std::vector<BalanceRow>& rows) {
    std::ostringstream out;
    char line[512];
    // The column widths have to match the row format below, where the "s" and "%" signs take up
    // one character of their column.
    std::snprintf(line, sizeof line, "%-10s %-8s %5s %5s %-24s %7s %7s %6s %6s  %s\n", "level", "scene",
                  "races", "win%", "places 1st..", "median", "p90", "knock", "falls", "lost at (losses)");
    out << line;
    for (const BalanceRow& row : rows) {
        std::string places;
        for (std::size_t i = 0; i < row.places.size(); ++i) {
            places += (i > 0 ? "/" : "") + std::to_string(row.places[i]);
        }
        // The commonest cause with its share of all losses, such as "outrun (2/5)".
        const std::string lost = row.losses > 0 ? row.lostAt + " (" + std::to_string(row.lostAtCount) + "/" +
                                                      std::to_string(row.losses) + ")"
                                                : "-";
        std::snprintf(line, sizeof line, "%-10s %-8s %5d %4.0f%% %-24s %6.1fs %6.1fs %6.2f %6.2f  %s%s\n",
                      LevelCaption(row.level).c_str(), row.scene.c_str(), row.races, 100 * row.WinRate(),
                      places.empty() ? "-" : places.c_str(), row.medianSeconds, row.p90Seconds,
                      row.knockdownsPerRace, row.fallsPerRace, lost.c_str(),
                      row.failed > 0 ? ("; " + std::to_string(row.failed) + " failed").c_str() : "");
        out << line;
    }
    return out.str();
}

std::string BalanceJson(const BalanceSettings& settings, const std::vector<BalanceRow>& rows,
                        const std::vector<BalanceRace>& races) {
    using nlohmann::ordered_json;
    // The ordered variant keeps the keys in the order written here instead of sorting them.
    ordered_json levels = ordered_json::array();
    for (const BalanceRow& row : rows) {
        // Rounding goes by scaling: a win rate of 2/3 becomes 667 / 1000 = 0.667. lostAt is null
        // for a level without losses.
        levels.push_back({{"level", row.level},
                          {"caption", LevelCaption(row.level)},
                          {"scene", row.scene},
                          {"races", row.races},
                          {"failed", row.failed},
                          {"wins", row.wins},
                          {"winRate", std::round(row.WinRate() * 1000) / 1000},
                          {"places", row.places},
                          {"medianTime", std::round(row.medianSeconds * 100) / 100},
                          {"p90Time", std::round(row.p90Seconds * 100) / 100},
                          {"knockdownsPerRace", std::round(row.knockdownsPerRace * 100) / 100},
                          {"fallsPerRace", std::round(row.fallsPerRace * 100) / 100},
                          {"losses", row.losses},
                          {"lostAt", row.losses > 0 ? ordered_json(row.lostAt) : ordered_json()},
                          {"lostAtCount", row.lostAtCount}});
    }
    ordered_json list = ordered_json::array();
    for (const BalanceRace& race : races) {
        ordered_json entry = {{"level", race.level}, {"seed", race.seed}};
        // A failed race carries only the reason, since its record was never completely filled.
        if (race.failed) {
            entry["result"] = "failed";
            entry["failure"] = race.failure;
        } else {
            const RaceRecord& r = race.record;
            entry["result"] = r.won ? "win" : "lose";
            entry["place"] = r.place ? ordered_json(*r.place) : ordered_json();
            entry["time"] = std::round(r.seconds * 100) / 100;
            entry["knockdowns"] = KnockdownsJson(r.knockdowns);
            entry["knockdownCount"] = r.knockdowns.size();
            entry["fell"] = r.fell;
            // Null for a win; a loss without a known cause keeps its empty text here, while the
            // rows count it as "outrun".
            entry["lostAt"] = r.won ? ordered_json() : ordered_json(r.lostAt);
        }
        list.push_back(entry);
    }
    const ordered_json doc = {{"skill", std::round(settings.skill * 1000) / 1000},
                              {"seeds", settings.seeds},
                              {"raceLimit", settings.raceLimit},
                              {"levels", levels},
                              {"races", list}};
    return doc.dump(2) + "\n";
}
