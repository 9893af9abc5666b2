/*
 * Collects the engine's per-frame times, kept in seconds, and turns them into distributions and a
 * JSON report in microseconds. Record copies the figures of the latest frame; Section, Total and
 * Cpu each hand Stats a small function that picks one figure per frame, and ToJson builds its
 * summary from those three. The constructor switches frame timing on and the destructor switches
 * it off through a stored reference, so the engine must outlive this object.
 */
#include "engine/core/FrameStats.h"

#include <algorithm>
#include <cmath>
#include <iomanip>
#include <iterator>
#include <sstream>

#include "engine/core/FileReplace.h"

namespace engine {

namespace {

constexpr double Micro = 1e6;

// Nearest-rank percentile of sorted `values`; `p` in (0, 100].
double Percentile(const std::vector<double>& sorted, double p) {
    // With 10 values, p = 50 gives rank 5 (index 4) and p = 99 gives ceil(9.9) = 10, the largest
    // value. The list must not be empty, which Stats checks before calling.
    const auto rank = static_cast<std::size_t>(std::ceil(p / 100.0 * static_cast<double>(sorted.size())));
    return sorted[std::clamp<std::size_t>(rank, 1, sorted.size()) - 1];
}

void WriteStats(std::ostream& out, const char* name, const SectionStats& s) {
    out << "\"" << name << "\": {\"mean_us\": " << s.mean << ", \"p50_us\": " << s.p50
        << ", \"p99_us\": " << s.p99 << ", \"max_us\": " << s.max << "}";
}

}  // namespace

FrameStats::FrameStats(Engine& engine) : _engine(engine) {
    _engine.SetFrameTiming(true);
    // Up to 4096 frames are recorded without reallocating in the middle of a run.
    _frames.reserve(4096);
}

FrameStats::~FrameStats() {
    _engine.SetFrameTiming(false);
}

void FrameStats::Record() {
    _frames.push_back(_engine.LastFrameTimes());
    _playSeconds += _engine.GetTime().unscaledDeltaTime;
    _cpuSeconds += _frames.back().cpu;
}

double FrameStats::CpuMsPerSecondOfPlay() const {
    // 0.5 s of CPU time over 2 s of play gives 250.
    return _playSeconds > 0 ? _cpuSeconds / _playSeconds * 1e3 : 0;
}

const char* FrameStats::SectionName(FrameSection section) {
    // Indexed by the enumerator's value, so the order must follow FrameSection; the assertion
    // below catches a wrong count but not a wrong order.
    static constexpr const char* Names[] = {"events",   "physics",    "update", "animate",
                                            "navigate", "lateUpdate", "render", "endOfFrame"};
    static_assert(std::size(Names) == FrameSectionCount);
    return Names[static_cast<std::size_t>(section)];
}

template <class Pick>
SectionStats FrameStats::Stats(std::size_t firstFrame, Pick pick) const {
    std::vector<double> values;
    for (std::size_t i = firstFrame; i < _frames.size(); ++i) {
        values.push_back(pick(_frames[i]) * Micro);
    }
    // Reached when nothing was recorded or firstFrame is past the last frame; the result is then
    // all zeros.
    if (values.empty()) {
        return {};
    }
    // Percentile needs ascending order, and the maximum is then simply the last element.
    std::sort(values.begin(), values.end());
    SectionStats stats;
    for (const double v : values) {
        stats.mean += v;
    }
    stats.mean /= static_cast<double>(values.size());
    stats.p50 = Percentile(values, 50);
    stats.p99 = Percentile(values, 99);
    stats.max = values.back();
    return stats;
}

SectionStats FrameStats::Section(FrameSection section, std::size_t firstFrame) const {
    const auto index = static_cast<std::size_t>(section);
    return Stats(firstFrame, [index](const FrameTimes& f) { return f.sections[index]; });
}

SectionStats FrameStats::Total(std::size_t firstFrame) const {
    return Stats(firstFrame, [](const FrameTimes& f) { return f.total; });
}

SectionStats FrameStats::Cpu(std::size_t firstFrame) const {
    return Stats(firstFrame, [](const FrameTimes& f) { return f.cpu; });
}

std::string FrameStats::ToJson() const {
    std::ostringstream out;
    out << std::fixed << std::setprecision(2);
    out << "{\n  \"frames\": " << _frames.size() << ",\n  \"summary\": {\n    ";
    WriteStats(out, "total", Total());
    for (std::size_t s = 0; s < FrameSectionCount; ++s) {
        out << ",\n    ";
        WriteStats(out, SectionName(static_cast<FrameSection>(s)), Section(static_cast<FrameSection>(s)));
    }
    out << ",\n    ";
    WriteStats(out, "cpu", Cpu());
    out << "\n  },\n  \"playSeconds\": " << _playSeconds
        << ",\n  \"cpuMsPerSecondOfPlay\": " << CpuMsPerSecondOfPlay() << ",\n  \"columns\": [\"total_us\"";
    // Rows of perFrame are bare arrays, so these labels must keep the order in which the loop
    // below writes them: the total, then the sections by index.
    for (std::size_t s = 0; s < FrameSectionCount; ++s) {
        out << ", \"" << SectionName(static_cast<FrameSection>(s)) << "_us\"";
    }
    out << "],\n  \"perFrame\": [";
    for (std::size_t i = 0; i < _frames.size(); ++i) {
        out << (i == 0 ? "\n    [" : ",\n    [") << _frames[i].total * Micro;
        for (const double s : _frames[i].sections) {
            out << ", " << s * Micro;
        }
        out << "]";
    }
    out << "\n  ],\n  \"cpuPerFrame\": [";
    // Entry i belongs to the same frame as row i of perFrame.
    for (std::size_t i = 0; i < _frames.size(); ++i) {
        out << (i == 0 ? "" : ", ") << _frames[i].cpu * Micro;
    }
    out << "]\n}\n";
    return out.str();
}

std::string FrameStats::Save(const std::string& path) const {
    return ReplaceFile(path, ToJson());
}

}  // namespace engine
