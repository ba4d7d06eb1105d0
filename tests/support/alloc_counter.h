#pragma once
// Counts heap allocations made through the global operator new, so a test can say "the hot path
// allocated nothing". Linking orv_test_support_alloc_counter replaces every form of the global
// operator new and delete (plain, array, nothrow, sized) in that test binary, so the pairs stay
// matched, as the address sanitizer checks.

namespace orv::test {

// Allocations made so far by this process, every thread.
long AllocationCount() noexcept;

}  // namespace orv::test
