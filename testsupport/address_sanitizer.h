// SUITE_ADDRESS_SANITIZER is defined when the test is built with AddressSanitizer (gcc or clang),
// whose allocator an address-space limit does not bind: tests that run out of memory on purpose
// skip themselves there.
#pragma once

#if defined(__SANITIZE_ADDRESS__)
#define SUITE_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define SUITE_ADDRESS_SANITIZER 1
#endif
#endif
