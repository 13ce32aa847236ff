#pragma once

// The search for the orbit's return to a state it was in, which lets a run draw the rest of a
// cycle without iterating it (calc/Run.h). After its first iteration the orbit's state is its
// current point alone, the point computed last being the same, so the point's bits are all there
// is to compare.
//
// Two searches run side by side, each exact: a match means the state after it is the one of a
// known earlier iteration, and the difference is the period itself, as the earlier state is the
// first of its kind the search kept.
// - Short cycles: a state saved at set iterations is compared with every later state.
// - Long cycles: a state whose first component's bits end in `zeroBits` zeros is kept in a
//   table, and every such state is looked up there. A cycle holds such states every 2^zeroBits
//   iterations or so, so one entered at m with period p matches by m + p and a few times
//   2^zeroBits. When the table is full, the states with one zero bit more are kept and the
//   rest dropped, so the table stays at kTableSize and 2^zeroBits stays a small share of the
//   iterations done. A state is marked one time in 4096 at first, so the search's calls out of
//   the loop cost little beside it.
// The loop tests each state for both at once, beside the orbit's chain, in a branch the processor
// predicts: a state that is neither saved nor marked costs a few instructions.

#include <algorithm>
#include <bit>
#include <cstdint>
#include <limits>
#include <vector>

namespace calc {

// Whether the run looks for the orbit's return to a state it was in (see Calculate). Off, it
// iterates every step; the tests and the benchmark compare the two. Recorded draws every cycle
// as one too long to keep is drawn (calc/RecordedCycle.h), so that the tests and the fuzzer reach
// that path with short periods too.
enum class CycleSearch { On, Off, Recorded };

namespace detail {

[[gnu::always_inline]] inline bool SameBits(double a, double b) {
  return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
}

// The bits a state is marked by: those of its first component. A cycle whose first component
// stays the same has a period of one or two, which the search of short cycles finds.
[[gnu::always_inline]] inline std::uint64_t MarkBits(double x1) {
  return std::bit_cast<std::uint64_t>(x1);
}

class RepeatSearch {
 public:
  // Iterations a saved state is compared with before the next is saved, at most: the first is
  // compared for 64, each next one for twice as many as the one before, up to kSavedFor. A cycle
  // of period up to kSavedFor entered at m then matches by m + kSavedFor + its period, within
  // 2^16 of its first return.
  static constexpr std::int64_t kSavedFor = std::int64_t{1} << 16;
  // States kept in the table at most, and its slots (24 bytes each): 384 KB, which a run fills
  // afresh in well under a millisecond.
  static constexpr std::size_t kTableSize = std::size_t{1} << 13;
  static constexpr std::size_t kSlots = 2 * kTableSize;
  static constexpr int kFirstZeroBits = 12;
  static constexpr int kMostZeroBits = 32;

  // What the loop compares each state with: the saved state's first component, and the mask of
  // the bits that must be zero for a state to be marked.
  double SavedX1() const { return savedX1_; }
  std::uint64_t Mask() const { return mask_; }

  // The iteration after which the state is saved next, and the saving of it.
  std::int64_t NextSave() const { return nextSave_; }
  void Save(std::int64_t iteration, double x1, double x2) {
    savedX1_ = x1;
    savedX2_ = x2;
    savedAt_ = iteration;
    nextSave_ = iteration + window_;
    window_ = std::min(2 * window_, kSavedFor);
  }

  // The state after iteration `iteration`, which the loop found saved or marked by its first
  // component's comparison or its mask: true once the orbit is known to repeat, Period() then
  // giving its period.
  [[gnu::noinline, gnu::cold]] bool Look(std::int64_t iteration, double x1, double x2) {
    if (SameBits(x1, savedX1_) && SameBits(x2, savedX2_)) {
      period_ = iteration - savedAt_;
      return true;
    }
    if ((MarkBits(x1) & mask_) != 0) return false;
    return LookUp(iteration, x1, x2);
  }

  std::int64_t Period() const { return period_; }

 private:
  struct Slot {
    std::uint64_t x1 = 0;
    std::uint64_t x2 = 0;
    std::int64_t at = -1;  // -1 for an empty slot
  };

  static std::size_t SlotOf(double x1, double x2) {
    const std::uint64_t key =
        std::bit_cast<std::uint64_t>(x1) * 0x9E3779B97F4A7C15u ^ std::bit_cast<std::uint64_t>(x2);
    return static_cast<std::size_t>((key * 0xD6E8FEB86659FD93u) >> 50) & (kSlots - 1);
  }
  bool LookUp(std::int64_t iteration, double x1, double x2);
  void Insert(const Slot& slot);
  // Keeps the states with one zero bit more.
  void Thin();

  double savedX1_ = std::numeric_limits<double>::quiet_NaN();  // NaN matches no point
  double savedX2_ = std::numeric_limits<double>::quiet_NaN();
  std::int64_t savedAt_ = 0;
  std::int64_t nextSave_ = 1;  // the state after the first iteration, the first that is a point
  std::int64_t window_ = 64;
  int zeroBits_ = kFirstZeroBits;
  std::uint64_t mask_ = (std::uint64_t{1} << kFirstZeroBits) - 1;
  std::vector<Slot> slots_;  // allocated at the first marked state
  std::size_t kept_ = 0;
  std::int64_t period_ = 0;  // 0 until found
};

inline bool RepeatSearch::LookUp(std::int64_t iteration, double x1, double x2) {
  if (slots_.empty()) slots_.resize(kSlots);
  const std::uint64_t b1 = std::bit_cast<std::uint64_t>(x1);
  const std::uint64_t b2 = std::bit_cast<std::uint64_t>(x2);
  for (std::size_t s = SlotOf(x1, x2);; s = (s + 1) & (kSlots - 1)) {
    const Slot& slot = slots_[s];
    if (slot.at < 0) break;
    if (slot.x1 == b1 && slot.x2 == b2) {
      // The same state looked at again, after a stretch taken again, is no return.
      if (slot.at == iteration) return false;
      period_ = iteration - slot.at;
      return true;
    }
  }
  if (kept_ == kTableSize) {
    if (zeroBits_ == kMostZeroBits) return false;  // full for good: the short search goes on
    Thin();
    if ((MarkBits(x1) & mask_) != 0) return false;
  }
  Insert({b1, b2, iteration});
  return false;
}

inline void RepeatSearch::Insert(const Slot& slot) {
  const double x1 = std::bit_cast<double>(slot.x1);
  const double x2 = std::bit_cast<double>(slot.x2);
  std::size_t s = SlotOf(x1, x2);
  while (slots_[s].at >= 0) s = (s + 1) & (kSlots - 1);
  slots_[s] = slot;
  ++kept_;
}

inline void RepeatSearch::Thin() {
  ++zeroBits_;
  mask_ = (std::uint64_t{1} << zeroBits_) - 1;
  std::vector<Slot> old(kSlots);
  old.swap(slots_);
  kept_ = 0;
  for (const Slot& slot : old) {
    if (slot.at >= 0 && (slot.x1 & mask_) == 0) Insert(slot);
  }
}

}  // namespace detail

}  // namespace calc
