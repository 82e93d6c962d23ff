#pragma once

#include <sys/types.h>

#include <functional>
#include <string_view>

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

/// A process's memory in RAM as its status gives it: "VmRSS" now, or "VmHWM", the most since it began or since
/// `restartPeak`.
double residentMiB(pid_t process, std::string_view field);
/// Starts a process's "VmHWM" again from what it holds in RAM now.
void restartPeak(pid_t process);

/// Waits until a process that has just been busy has handed back the memory that it frees only when idle.
void settle();
