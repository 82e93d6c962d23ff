#pragma once

#include <functional>

using Seconds = double;
using Work = std::function<void()>;

inline constexpr int kRepetitions = 3;

Seconds timeOnce(const Work& work);

/// The median, over several repetitions, of the mean time of `iterations` runs of `work`.
/// `prepare` runs before each of them, and is not timed.
Seconds measure(int iterations, const Work& work, const Work& prepare = {});
