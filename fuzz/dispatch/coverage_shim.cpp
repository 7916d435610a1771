// Edge coverage for libFuzzer when the code under test is compiled by g++.
//
// g++ cannot emit the coverage instrumentation libFuzzer reads directly, but it can call
// __sanitizer_cov_trace_pc() at every edge (-fsanitize-coverage=trace-pc) and report comparisons
// with the same callbacks libFuzzer implements (trace-cmp). This shim turns each edge call into
// a hit on an 8-bit counter chosen by the caller's address, and registers the counters with
// libFuzzer as one module. It must itself be compiled without coverage instrumentation, and it
// must come before libFuzzer's archive at link time (libFuzzer defines a refusing stub).
#include <cstddef>
#include <cstdint>

extern "C" void __sanitizer_cov_8bit_counters_init(std::uint8_t* start, std::uint8_t* stop);

namespace {

constexpr std::size_t kCounters = std::size_t{1} << 18;
alignas(64) std::uint8_t counters[kCounters];

struct Registration {
  Registration() { __sanitizer_cov_8bit_counters_init(counters, counters + kCounters); }
} registration;

}  // namespace

extern "C" __attribute__((no_sanitize("address", "undefined"))) void __sanitizer_cov_trace_pc() {
  const auto pc = reinterpret_cast<std::uintptr_t>(__builtin_return_address(0));
  std::uint8_t& counter = counters[(pc ^ (pc >> 18)) & (kCounters - 1)];
  if (counter != 0xff) ++counter;
}

// g++ also reports floating-point comparisons, which libFuzzer has no use for.
extern "C" void __sanitizer_cov_trace_cmpf(float, float) {}
extern "C" void __sanitizer_cov_trace_cmpd(double, double) {}
