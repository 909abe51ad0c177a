#pragma once
// Text routines shared by both programs: cutting fields out of lines and file
// names, filtering characters, padding clock fields.
//
// Texts are byte strings. Positions are 1-based and 0 means "not found"; an
// empty search text is never found. Every routine is a pure function of its
// arguments.
#include <bitset>
#include <cstdint>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <string_view>

// A set of 8-bit character codes.
class CharSet {
 public:
  CharSet() = default;
  CharSet(std::initializer_list<char> chars) {
    for (char c : chars) Add(c);
  }
  // Every character of `chars`.
  static CharSet Of(std::string_view chars) {
    CharSet set;
    for (char c : chars) set.Add(c);
    return set;
  }
  // The characters from `first` to `last`, both included.
  static CharSet Range(char first, char last) {
    CharSet set;
    for (int c = static_cast<unsigned char>(first); c <= static_cast<unsigned char>(last); ++c)
      set.bits_.set(static_cast<std::size_t>(c));
    return set;
  }
  static CharSet Digits() { return Range('0', '9'); }

  CharSet& Add(char c) {
    bits_.set(static_cast<unsigned char>(c));
    return *this;
  }
  bool Contains(char c) const { return bits_.test(static_cast<unsigned char>(c)); }
  bool Empty() const { return bits_.none(); }
  friend CharSet operator|(CharSet a, const CharSet& b) {
    a.bits_ |= b.bits_;
    return a;
  }

 private:
  std::bitset<256> bits_;
};

// Raised by the routines that can fail (`IntToStrPad`, `BaseToStr`).
class StrConError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// --- Searching ---

// Position of the first occurrence of subStr in s at or after startPos (0: from
// the start); 0 when absent or when startPos lies beyond the end of s.
int PosFrom(std::string_view subStr, std::string_view s, int startPos, bool ignoreCase);
int PosFromNoCase(std::string_view subStr, std::string_view s, int startPos);
// Position of the last occurrence of subStr in s; 0 when absent.
int RPos(std::string_view subStr, std::string_view s, bool ignoreCase = false);
// Position of the first occurrence of word in s whose neighbours (where there
// are any) both belong to delims; 0 when there is none.
int WordPos(std::string_view word, std::string_view s, const CharSet& delims);
// word occurs in s delimited by blanks or the ends of s.
bool ContainsWord(std::string_view word, std::string_view s);
bool CharInStr(char ch, std::string_view s);
// s begins with prefix; with compactCh other than '\0' both are first passed
// through CompactChar with it. An empty prefix always matches.
bool StrStartsWith(std::string_view prefix, std::string_view s, char compactCh = '\0');

// --- Cutting ---

// The part of s before the first occurrence of subStr at or after startPos;
// all of s when absent.
std::string StrBefore(std::string_view subStr, std::string_view s, int startPos = 0);
// The part of s after that occurrence; empty when absent.
std::string StrAfter(std::string_view subStr, std::string_view s, int startPos = 0);
// The part of s before the last occurrence of subStr; all of s when absent.
std::string StrBeforeLast(std::string_view subStr, std::string_view s);
// The part of s after the last occurrence of subStr; empty when absent.
std::string StrAfterLast(std::string_view subStr, std::string_view s);
std::string StripPrefix(std::string_view prefix, std::string_view s);
// count characters of s from the 1-based position from (fewer at the end).
std::string StrMid(std::string_view s, int from, int count);

// --- Filtering and replacing ---

// s without leading and trailing ch and with every inner run of ch made one.
std::string CompactChar(std::string_view s, char ch);
std::string KeepChars(std::string_view s, const CharSet& chars);
std::string StripChars(std::string_view s, const CharSet& chars);
std::string StripChar(std::string_view s, char ch);
std::string ReplaceChars(std::string_view s, const CharSet& chars, char ch);

// Replaces the first occurrence of oldSub at or after pos (0 is taken as 1).
// With wholeWord an occurrence counts only when its neighbours (where there
// are any) belong to delims, or delims is empty. On a replacement pos becomes
// the position just after the inserted text; when nothing is found the result
// is s and pos becomes 0.
std::string StrReplaceOnce(std::string_view oldSub, std::string_view newSub, int& pos,
                           const CharSet& delims, bool caseSensitive, bool wholeWord,
                           std::string_view s);
// Every occurrence replaced, scanning forward: inserted text is never searched
// again, so a newSub that contains oldSub is safe.
std::string StrReplaceAllEx(std::string_view oldSub, std::string_view newSub, const CharSet& delims,
                            bool caseSensitive, bool wholeWord, std::string_view s);
std::string StrReplaceAll(std::string_view oldSub, std::string_view newSub, std::string_view s);

// --- Formatting ---

// Upper-case copy by the C library's current locale, byte by byte.
std::string StrUpper(std::string_view s);
// width >= 0: padChar appended up to width characters; width < 0: put in front
// up to -width characters. A longer s is returned unchanged.
std::string PadStr(std::string_view s, std::int16_t width, char padChar);
// PadStr, then cut to exactly |width| characters, keeping the beginning.
std::string FitStr(std::string_view s, std::int16_t width, char padChar);
// Decimal text of value padded on the left with padChar to width characters
// (0: none; a longer number is not cut). A width of 32768 or more raises
// StrConError.
std::string IntToStrPad(std::uint32_t value, std::uint32_t width, char padChar);
// value written with key's characters as the digits (most significant first).
// minWidth > 0: FitStr with -minWidth and key[0]. An empty key raises
// StrConError.
std::string BaseToStr(std::uint32_t value, std::string_view key, std::uint8_t minWidth);

// --- Errors ---

// Raises StrConError whose message carries, line by line: msg; the lines of
// the exception being handled (when called inside a catch block) except its
// "Func: " and "Class: " lines; "Func: " with the chain of routine names; and
// "Class: " with the chain of class names. Lines end in CR LF except the last
// "Class: " line. So an error passing through several routines names them all.
[[noreturn]] void RaiseStrConError(std::string_view msg, std::string_view funcName,
                                   std::string_view className = {});
