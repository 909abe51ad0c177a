// Output: the lines of the periodogram, formed on helper threads slice by
// slice and written whole or not at all, also while the values still come.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <memory>
#include <mutex>

#include "platform/AtomicFile.h"
#include "platform/Parallel.h"
#include "programs/lomb/GeneralFormat.h"
#include "programs/lomb/Lomb.h"
#include "programs/lomb/LombSteps.h"

namespace lomb {
namespace {

// One output line: frequency and value.
struct LombLine {
  double frequencyHz;
  double value;
};

// The longest line: two numbers of FormatGeneral, a blank, CR LF.
constexpr std::size_t kLineMax = 2 * 32 + 3;

// Lines [from, to) of `line(k)` at p (room for kLineMax per line); returns the end.
template <class Line>
char* FormLines(std::size_t from, std::size_t to, const Line& line, char* p) {
  for (std::size_t k = from; k < to; ++k) {
    const LombLine l = line(k);
    p = FormatGeneral(p, l.frequencyHz, 15);
    *p++ = ' ';
    p = FormatGeneral(p, l.value, 10);
    *p++ = '\r';
    *p++ = '\n';
  }
  return p;
}

// The same at the end of a text, which grows once per call.
template <class Line>
void AppendLines(std::size_t from, std::size_t to, const Line& line, std::string* text) {
  const std::size_t start = text->size();
  text->resize(start + (to - from) * kLineMax);
  char* end = FormLines(from, to, line, text->data() + start);
  text->resize(static_cast<std::size_t>(end - text->data()));
}

// For WriteLines: every line can be formed at once.
struct AllLinesReady {
  bool operator()(std::size_t) const { return true; }
};

// Thrown out of WriteLines when lines it waits for will never be ready.
struct LinesAbandoned {};

// The output file of `lines` lines, written whole or not at all. ready(end)
// waits until the lines before `end` can be formed, false when they never
// will be (nothing is written then).
template <class Line, class Ready = AllLinesReady>
bool WriteLines(const std::string& path, std::size_t lines, const Line& line, std::string* error,
                const Ready& ready = {}) {
  // In slices, so that a million lines never sit in memory as one text.
  constexpr std::size_t kSlice = 16384;
  // Forming the numbers is most of the writing: helper threads form the
  // slices after the one being written, each in a buffer of a small ring that
  // is used again (never cleared: only the part written to is touched). The
  // writing thread forms a slice itself whenever no helper has taken it yet,
  // so that on a busy machine it never waits for a helper to be scheduled.
  constexpr std::size_t kHelpers = 3;
  // The window that started the program reads the file at once and deletes
  // it: whole-or-absent matters, a disk sync does not.
  platform::AtomicFileWriter writer;
  if (!writer.Open(path, error, false)) return false;
  const std::size_t slices = (lines + kSlice - 1) / kSlice;
  const std::size_t ring = std::min(kHelpers + 1, slices);
  struct Slot {
    std::unique_ptr<char[]> text;
    std::size_t size = 0;
    std::size_t slice = SIZE_MAX;  // the slice the text holds
  };
  std::vector<Slot> slots(ring);
  for (Slot& slot : slots) slot.text.reset(new char[kSlice * kLineMax]);
  // Under the lock: the next slice to be taken, the next to be written, and
  // whether the helpers are to stop (the end, a failed write, an exception).
  std::mutex mutex;
  std::condition_variable changed;
  std::size_t taken = 0, written = 0;
  bool stop = false;
  std::exception_ptr failure;
  const auto canTake = [&] { return !stop && taken < slices && taken < written + ring; };
  // Forms slice s into its slot (outside the lock) and marks it formed.
  const auto form = [&](std::unique_lock<std::mutex>& lock, std::size_t s) {
    Slot& slot = slots[s % ring];
    lock.unlock();
    const std::size_t from = s * kSlice, to = std::min(from + kSlice, lines);
    if (!ready(to)) throw LinesAbandoned();
    char* end = FormLines(from, to, line, slot.text.get());
    lock.lock();
    slot.size = static_cast<std::size_t>(end - slot.text.get());
    slot.slice = s;
    changed.notify_all();
  };
  const auto help = [&] {
    std::unique_lock<std::mutex> lock(mutex);
    try {
      for (;;) {
        changed.wait(lock, [&] { return stop || taken == slices || canTake(); });
        if (!canTake()) return;
        form(lock, taken++);
      }
    } catch (...) {
      if (!lock.owns_lock()) lock.lock();
      failure = std::current_exception();
      stop = true;
      changed.notify_all();
    }
  };
  std::vector<platform::Task> helpers;
  // The helpers stop and are waited for however this function is left.
  struct Join {
    std::vector<platform::Task>& tasks;
    std::mutex& mutex;
    std::condition_variable& changed;
    bool& stop;
    ~Join() {
      {
        std::lock_guard<std::mutex> lock(mutex);
        stop = true;
      }
      changed.notify_all();
      for (platform::Task& t : tasks) t.Wait();
    }
  } join{helpers, mutex, changed, stop};
  helpers.resize(ring > 0 ? ring - 1 : 0);
  for (platform::Task& helper : helpers)
    if (!helper.Start(help)) break;  // fewer helpers; this thread forms what they do not
  bool ok = true;
  for (std::size_t w = 0; ok && w < slices; ++w) {
    std::unique_lock<std::mutex> lock(mutex);
    Slot& slot = slots[w % ring];
    while (slot.slice != w && !failure) {
      if (taken == w && canTake())
        form(lock, taken++);
      else
        changed.wait(lock);
    }
    if (failure) std::rethrow_exception(failure);
    lock.unlock();
    ok = writer.Write(std::string_view(slot.text.get(), slot.size));
    lock.lock();
    ++written;
    changed.notify_all();
  }
  return writer.Commit(error);
}

// The lines of a spectrum.
auto SpectrumLines(const LombSpectrum& spectrum) {
  return [&spectrum](std::size_t k) {
    return LombLine{spectrum.frequencyHz[k], spectrum.value[k]};
  };
}

}  // namespace

namespace detail {

void OldOutputRemoval::RemoveOldOutput() {
  struct stat st {};
  if (::lstat(kOutputName, &st) == 0 && S_ISREG(st.st_mode) && (st.st_mode & 0222) != 0 &&
      ::access(kOutputName, W_OK) == 0)
    ::unlink(kOutputName);
}

void StreamedOutput::Write() {
  const auto line = [this](std::size_t k) {
    return LombLine{static_cast<double>(k + 1) * grid_.stepHz, OutputValue(values_[k], power_)};
  };
  const auto ready = [this](std::size_t end) {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [&] { return ready_ >= end || abandoned_; });
    return ready_ >= end;
  };
  try {
    written_ = WriteLines(kOutputName, grid_.count, line, &error_, ready);
  } catch (const LinesAbandoned&) {
    written_ = false;
  } catch (...) {
    failure_ = std::current_exception();
  }
}

}  // namespace detail

void AppendLombLines(const LombSpectrum& spectrum, std::size_t from, std::size_t to,
                     std::string* text) {
  AppendLines(from, to, SpectrumLines(spectrum), text);
}

std::string FormatLombOutput(const LombSpectrum& spectrum) {
  std::string text;
  AppendLombLines(spectrum, 0, spectrum.value.size(), &text);
  return text;
}

bool WriteLombOutput(const std::string& path, const LombSpectrum& spectrum, std::string* error) {
  return WriteLines(path, spectrum.value.size(), SpectrumLines(spectrum), error);
}

}  // namespace lomb
