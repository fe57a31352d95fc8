// Asks for the memory at an address ahead of its use: for reads that jump about, so that they
// wait for the memory side by side instead of in turn.
#ifndef TALVEK_BASE_READ_SOON_H_
#define TALVEK_BASE_READ_SOON_H_

namespace talvek {

// Always inline: a function that only prefetches has no effect that the compiler must keep,
// and a call of it would be dropped.
[[gnu::always_inline]] inline void ReadSoon(const void* address) {
  __builtin_prefetch(address);
}

}  // namespace talvek

#endif  // TALVEK_BASE_READ_SOON_H_
