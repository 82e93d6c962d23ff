#pragma once

#include <sys/types.h>

#include <functional>

using Seconds = double;
using Work = std::function<void()>;

inline constexpr int kRepetitions = 3;

Seconds timeOnce(const Work& work);

/// The median, over several repetitions, of the mean time of `iterations` runs of `work`.
/// `prepare` runs before each of them, and is not timed.
Seconds measure(int iterations, const Work& work, const Work& prepare = {});

/// A process's proportional share of the memory that it maps: pages shared with others count in part, so that the
/// shares of several processes add up.
double pssMiB(pid_t process);

/// Waits until a process that has just been busy has handed back the memory that it frees only when idle.
void settle();
