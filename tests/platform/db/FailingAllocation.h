#pragma once

/// While it lives, the allocation by `new` of the given number, counted from 1, throws std::bad_alloc, as an allocation
/// does when memory runs out. The others succeed.
class FailingAllocation
{
public:
    explicit FailingAllocation(int number);
    FailingAllocation(const FailingAllocation&) = delete;
    FailingAllocation& operator=(const FailingAllocation&) = delete;
    ~FailingAllocation();

    /// Neither counts nor fails allocations while it lives: for the test's own work.
    struct Pause
    {
        Pause();
        Pause(const Pause&) = delete;
        Pause& operator=(const Pause&) = delete;
        ~Pause();

        int failing;
    };

    /// How many allocations were asked for, the failed one included.
    int made() const;
    bool hasFailed() const;
};
