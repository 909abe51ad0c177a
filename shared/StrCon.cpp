/*
 * String helpers that count positions from 1, with 0 meaning "not found". The search functions
 * (PosFrom, RPos, WordPos) underlie the cutting and replacing ones. Case-insensitive work compares
 * uppercased copies. Failures throw StrConError, whose text may carry "Func: " and "Class: "
 * lines. RaiseStrConError merges those lines when it is called inside a catch, so names gather as
 * an error passes up through several functions.
 */
#include "shared/StrCon.h"

#include <algorithm>
#include <cctype>
#include <exception>
#include <vector>

namespace {

using Size = std::string_view::size_type;

// Turns a 0-based index into a 1-based position: index 0 gives 1 and npos gives 0.
int ToPos(Size index) { return index == std::string_view::npos ? 0 : static_cast<int>(index) + 1; }

// The start and end of the text count as delimiters on their side.
bool IsDelimitedAt(std::string_view s, Size index, Size length, const CharSet& delims) {
  const bool before = index == 0 || delims.Contains(s[index - 1]);
  const bool after = index + length >= s.size() || delims.Contains(s[index + length]);
  return before && after;
}

// "a\r\nb" gives "a" and "b". A text ending in '\n' gives a last empty line, and an empty text
// gives one empty line, because the loop runs while start <= size.
std::vector<std::string> SplitLines(std::string_view text) {
  std::vector<std::string> lines;
  Size start = 0;
  while (start <= text.size()) {
    Size end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string line(text.substr(start, end - start));
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(std::move(line));
    start = end + 1;
  }
  return lines;
}

bool EqualNoCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::toupper(static_cast<unsigned char>(x)) ==
                  std::toupper(static_cast<unsigned char>(y));
         });
}

// Adds the comma-separated names of `list` not yet in `names`.
void AddNames(std::vector<std::string>& names, std::string_view list) {
  // Empty names, as in "a,,b", are skipped. Names equal to one already held, ignoring case, are
  // dropped, and the first spelling is kept.
  while (!list.empty()) {
    const Size comma = list.find(',');
    std::string_view name = list.substr(0, comma);
    list = comma == std::string_view::npos ? std::string_view{} : list.substr(comma + 1);
    if (name.empty()) continue;
    if (std::none_of(names.begin(), names.end(),
                     [&](const std::string& n) { return EqualNoCase(n, name); }))
      names.emplace_back(name);
  }
}

std::string Join(const std::vector<std::string>& parts, std::string_view separator) {
  std::string out;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (i > 0) out += separator;
    out += parts[i];
  }
  return out;
}

}  // namespace

// --- Searching ---

int PosFrom(std::string_view subStr, std::string_view s, int startPos, bool ignoreCase) {
  // An empty search text is reported as not found, not as position 1.
  if (subStr.empty()) return 0;
  std::string upperSub, upperS;
  if (ignoreCase) {
    upperSub = StrUpper(subStr);
    upperS = StrUpper(s);
    subStr = upperSub;
    s = upperS;
  }
  // A start of 0 or below counts as 1. A start past the end finds nothing.
  const Size from = startPos > 0 ? static_cast<Size>(startPos) - 1 : 0;
  if (from >= s.size()) return 0;
  return ToPos(s.find(subStr, from));
}

int PosFromNoCase(std::string_view subStr, std::string_view s, int startPos) {
  return PosFrom(subStr, s, startPos, true);
}

int RPos(std::string_view subStr, std::string_view s, bool ignoreCase) {
  if (subStr.empty() || subStr.size() > s.size()) return 0;
  // Both texts are uppercased, then searched case-sensitively.
  if (ignoreCase) return RPos(StrUpper(subStr), StrUpper(s), false);
  return ToPos(s.rfind(subStr));
}

int WordPos(std::string_view word, std::string_view s, const CharSet& delims) {
  if (word.empty()) return 0;
  // The next search starts one past the last hit, so every occurrence is tried. For "ab" in "xab
  // ab" with ' ' as delimiter, the hit at index 1 fails ('x' before it), and index 4 gives
  // position 5.
  for (Size at = s.find(word); at != std::string_view::npos; at = s.find(word, at + 1))
    if (IsDelimitedAt(s, at, word.size(), delims)) return ToPos(at);
  return 0;
}

bool ContainsWord(std::string_view word, std::string_view s) {
  return WordPos(word, s, CharSet{' '}) > 0;
}

bool CharInStr(char ch, std::string_view s) { return s.find(ch) != std::string_view::npos; }

bool StrStartsWith(std::string_view prefix, std::string_view s, char compactCh) {
  // Both texts are trimmed and their runs of compactCh collapsed first, so with ' ' the prefix "a
  // b" matches " a b c".
  if (compactCh != '\0') {
    const std::string p = CompactChar(prefix, compactCh);
    const std::string t = CompactChar(s, compactCh);
    return t.starts_with(p);
  }
  return s.starts_with(prefix);
}

// --- Cutting ---

std::string StrBefore(std::string_view subStr, std::string_view s, int startPos) {
  const int p = PosFrom(subStr, s, startPos, false);
  // Not found gives the whole text.
  return std::string(p == 0 ? s : s.substr(0, static_cast<Size>(p) - 1));
}

std::string StrAfter(std::string_view subStr, std::string_view s, int startPos) {
  const int p = PosFrom(subStr, s, startPos, false);
  // Not found gives an empty text, unlike StrBefore.
  if (p == 0) return {};
  return std::string(s.substr(static_cast<Size>(p) - 1 + subStr.size()));
}

std::string StrBeforeLast(std::string_view subStr, std::string_view s) {
  const int p = RPos(subStr, s);
  return std::string(p == 0 ? s : s.substr(0, static_cast<Size>(p) - 1));
}

std::string StrAfterLast(std::string_view subStr, std::string_view s) {
  const int p = RPos(subStr, s);
  if (p == 0) return {};
  return std::string(s.substr(static_cast<Size>(p) - 1 + subStr.size()));
}

std::string StripPrefix(std::string_view prefix, std::string_view s) {
  return std::string(s.starts_with(prefix) ? s.substr(prefix.size()) : s);
}

std::string StrMid(std::string_view s, int from, int count) {
  if (from < 1) from = 1;
  // A count that runs past the end is cut by substr to the text's end.
  if (count <= 0 || static_cast<Size>(from) > s.size()) return {};
  return std::string(s.substr(static_cast<Size>(from) - 1, static_cast<Size>(count)));
}

// --- Filtering and replacing ---

std::string CompactChar(std::string_view s, char ch) {
  // Trims `ch` from both ends, then collapses each run to one: "--a---b-" with '-' gives "a-b".
  const Size first = s.find_first_not_of(ch);
  if (first == std::string_view::npos) return {};
  const Size last = s.find_last_not_of(ch);
  s = s.substr(first, last - first + 1);
  std::string out;
  out.reserve(s.size());
  // A run at a time: the text up to and with the next `ch`, then past the
  // rest of that row of `ch` (the text ends with another character).
  for (Size at; (at = s.find(ch)) != std::string_view::npos;) {
    out.append(s.substr(0, at + 1));
    // s was trimmed to end in another character, so this search always finds one.
    s.remove_prefix(s.find_first_not_of(ch, at + 1));
  }
  out.append(s);
  return out;
}

std::string KeepChars(std::string_view s, const CharSet& chars) {
  std::string out;
  for (char c : s)
    if (chars.Contains(c)) out += c;
  return out;
}

std::string StripChars(std::string_view s, const CharSet& chars) {
  std::string out;
  for (char c : s)
    if (!chars.Contains(c)) out += c;
  return out;
}

std::string StripChar(std::string_view s, char ch) { return StripChars(s, CharSet{ch}); }

std::string ReplaceChars(std::string_view s, const CharSet& chars, char ch) {
  std::string out(s);
  for (char& c : out)
    if (chars.Contains(c)) c = ch;
  return out;
}

std::string StrReplaceOnce(std::string_view oldSub, std::string_view newSub, int& pos,
                           const CharSet& delims, bool caseSensitive, bool wholeWord,
                           std::string_view s) {
  // On a match, pos is set just past the inserted text, so a following call does not search inside
  // newSub. For "a" to "aa" in "xa", the match is at 2 and pos becomes 4. pos becomes 0 when
  // nothing matches, which includes an empty oldSub.
  int at = pos < 1 ? 1 : pos;
  for (;;) {
    at = PosFrom(oldSub, s, at, !caseSensitive);
    if (at == 0) break;
    const Size index = static_cast<Size>(at) - 1;
    // An empty delimiter set turns the whole-word test off.
    if (!wholeWord || delims.Empty() || IsDelimitedAt(s, index, oldSub.size(), delims)) {
      std::string out(s.substr(0, index));
      out += newSub;
      out += s.substr(index + oldSub.size());
      pos = at + static_cast<int>(newSub.size());
      return out;
    }
    // A hit that is not a whole word is skipped by one character, and the search goes on.
    ++at;
  }
  pos = 0;
  return std::string(s);
}

// One forward pass that gives what repeating StrReplaceOnce gives, without
// copying the whole text at every replacement (importers run it over long
// texts). `out` plus the rest of s from `copied` on is always the text that
// StrReplaceOnce would be searching.
std::string StrReplaceAllEx(std::string_view oldSub, std::string_view newSub, const CharSet& delims,
                            bool caseSensitive, bool wholeWord, std::string_view s) {
  if (oldSub.empty()) return std::string(s);
  std::string upperOld, upperS;
  std::string_view findIn = s, findWhat = oldSub;
  if (!caseSensitive) {
    upperOld = StrUpper(oldSub);
    // Uppercasing maps each byte to one byte, so indices in findIn are indices in s.
    upperS = StrUpper(s);
    findIn = upperS;
    findWhat = upperOld;
  }
  const bool checkWords = wholeWord && !delims.Empty();
  std::string out;
  out.reserve(s.size());
  Size copied = 0;
  for (Size at = findIn.find(findWhat); at != std::string_view::npos;
       at = findIn.find(findWhat, at)) {
    if (checkWords) {
      // The character before a hit is taken from s while uncopied text precedes it. Otherwise it
      // is the end of the replacement just written, as StrReplaceOnce would see it in its
      // rewritten text. With nothing before the hit, it counts as delimited.
      const bool hasBefore = at > copied || !out.empty();
      const char before = at > copied ? s[at - 1] : (out.empty() ? '\0' : out.back());
      const Size end = at + oldSub.size();
      if ((hasBefore && !delims.Contains(before)) || (end < s.size() && !delims.Contains(s[end]))) {
        ++at;
        continue;
      }
    }
    out.append(s.substr(copied, at - copied));
    out.append(newSub);
    // The search resumes after the replaced text, so matches never overlap: "aa" to "b" in "aaa"
    // gives "ba".
    copied = at = at + oldSub.size();
  }
  out.append(s.substr(copied));
  return out;
}

std::string StrReplaceAll(std::string_view oldSub, std::string_view newSub, std::string_view s) {
  // Case-sensitive, with no delimiters, so every occurrence is replaced.
  return StrReplaceAllEx(oldSub, newSub, CharSet{}, true, false, s);
}

// --- Formatting ---

std::string StrUpper(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

std::string PadStr(std::string_view s, std::int16_t width, char padChar) {
  // A positive width pads on the right, a negative one on the left: PadStr("7", -3, '0') gives
  // "007".
  const Size target = static_cast<Size>(width < 0 ? -static_cast<int>(width) : width);
  std::string out(s);
  if (out.size() >= target) return out;
  if (width >= 0) return out.append(target - out.size(), padChar);
  return out.insert(0, target - out.size(), padChar);
}

std::string FitStr(std::string_view s, std::int16_t width, char padChar) {
  std::string out = PadStr(s, width, padChar);
  // A text longer than the width is cut to its first characters: FitStr("abcd", -2, ' ') gives
  // "ab".
  out.resize(static_cast<Size>(width < 0 ? -static_cast<int>(width) : width));
  return out;
}

std::string IntToStrPad(std::uint32_t value, std::uint32_t width, char padChar) {
  // A width of 32768 or more throws.
  if (width >= 32768) throw StrConError("Range check error");
  std::string digits = std::to_string(value);
  if (digits.size() < width) digits.insert(0, width - digits.size(), padChar);
  return digits;
}

std::string BaseToStr(std::uint32_t value, std::string_view key, std::uint8_t minWidth) {
  try {
    if (key.empty()) throw StrConError("Invalid Key");
    const std::uint32_t base = static_cast<std::uint32_t>(key.size());
    std::string out;
    do {
      // The key's characters are the digits and its length the base: key "01" and 5 give "101".
      // minWidth pads on the left with the key's first character.
      out.insert(out.begin(), key[value % base]);
      value /= base;
    } while (value != 0);
    if (minWidth != 0) out = FitStr(out, static_cast<std::int16_t>(-minWidth), key[0]);
    return out;
  } catch (const std::exception&) {
    // The error leaves with the key and this function's name added to the text of what was caught.
    RaiseStrConError("Key: " + std::string(key), "BaseToStr");
  }
}

// --- Errors ---

void RaiseStrConError(std::string_view msg, std::string_view funcName, std::string_view className) {
  std::vector<std::string> bodyLines, funcs, classes;
  // Only inside a catch is there a current exception. Its "Func: " and "Class: " lines join the
  // name lists, and its other non-blank lines are kept as the body.
  if (std::exception_ptr current = std::current_exception()) {
    try {
      std::rethrow_exception(current);
    } catch (const std::exception& e) {
      for (const std::string& line : SplitLines(e.what())) {
        if (line.starts_with("Func: "))
          AddNames(funcs, std::string_view(line).substr(6));
        else if (line.starts_with("Class: "))
          AddNames(classes, std::string_view(line).substr(7));
        else if (line.find_first_not_of(' ') != std::string::npos)
          bodyLines.push_back(line);
      }
    } catch (...) {
    }
  }
  AddNames(funcs, funcName);
  AddNames(classes, className);

  // The message comes first, then the body, then the Func and Class lines, each followed by CRLF
  // except the Class line. Every case ends in a throw.
  std::string text;
  if (!msg.empty()) (text += msg) += "\r\n";
  if (!bodyLines.empty()) (text += Join(bodyLines, "\r\n")) += "\r\n";
  if (!funcs.empty()) (text += "Func: " + Join(funcs, ",")) += "\r\n";
  if (!classes.empty()) text += "Class: " + Join(classes, ",");
  throw StrConError(text);
}
