#pragma once
// Counts heap allocations made through operator new, so a benchmark can report how many a steady frame makes.
#include <cstdint>

namespace benchsupport {

// Allocations since the process started.
uint64_t AllocationCount();

// Allocations made while it lives.
class AllocationScope {
public:
    AllocationScope() : _start(AllocationCount()) {}
    uint64_t Count() const { return AllocationCount() - _start; }

private:
    uint64_t _start;
};

}  // namespace benchsupport
