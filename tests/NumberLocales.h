#pragma once
// Runs a piece of a test under the "C" locale and under a decimal-comma one,
// set with setlocale as a Qt program sets it from LANG, so a file read or
// written under both can be held to the same bytes. scripts/setup --tests
// generates the comma locale; a machine without it skips with a message.
#include <clocale>
#include <string>

namespace test_support {

inline constexpr const char* kCommaLocale = "de_DE.UTF-8";
inline constexpr const char* kNumberLocales[] = {"C", kCommaLocale};

// Sets the whole C locale for its lifetime and puts the previous one back.
class TScopedLocale {
 public:
  explicit TScopedLocale(const char* name) {
    const char* current = std::setlocale(LC_ALL, nullptr);
    previous_ = current ? current : "C";
    set_ = std::setlocale(LC_ALL, name) != nullptr;
  }
  ~TScopedLocale() { std::setlocale(LC_ALL, previous_.c_str()); }
  TScopedLocale(const TScopedLocale&) = delete;
  TScopedLocale& operator=(const TScopedLocale&) = delete;

  // False when the locale is not installed.
  bool Set() const { return set_; }
  // The decimal point the C library formats with now.
  static char DecimalPoint() { return *std::localeconv()->decimal_point; }

 private:
  std::string previous_;
  bool set_ = false;
};

}  // namespace test_support

// Enters `name` for the rest of the enclosing scope; skips the test when the
// locale is missing, and fails it when the comma locale does not write a comma
// (the run would prove nothing).
#define ENTER_NUMBER_LOCALE(name)                                                            \
  ::test_support::TScopedLocale numberLocale_(name);                                         \
  if (!numberLocale_.Set())                                                                  \
    GTEST_SKIP() << (name) << " is not installed here (scripts/setup --tests generates it)"; \
  ASSERT_EQ(::test_support::TScopedLocale::DecimalPoint(),                                   \
            std::string(name) == ::test_support::kCommaLocale ? ',' : '.');                  \
  SCOPED_TRACE(name)
