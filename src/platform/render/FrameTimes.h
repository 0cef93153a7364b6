#pragma once
#include <deque>
#include <utility>

namespace ld {

// The frame times a developer reads in the corner: the last frame's, and the average and the
// worst of the last second, so that a single slow frame shows instead of melting into a mean.
class FrameTimes {
public:
    static constexpr double kWindow = 1.0;  // seconds

    // A frame that took `ms`, ending `at` seconds into the run.
    void add(double at, float ms);
    void clear() { frames_.clear(); }
    bool empty() const noexcept { return frames_.empty(); }

    float last() const;
    float average() const;
    float worst() const;

private:
    std::deque<std::pair<double, float>> frames_;
};

}  // namespace ld
