/*
 * Tests the string helpers of StrCon: searching, cutting, filtering and replacing, formatting, and
 * the StrConError messages. Positions are 1-based with 0 for "not found"; PosFrom("b", "abcb", 3)
 * gives 4. Most checks are one table of lambdas that each return their result as text. A second
 * test checks the fast replace-all against repeated StrReplaceOnce over every combination of
 * options. The remaining tests check that arguments are left unchanged, that a huge pad width is
 * rejected, and how error texts are composed when errors pass through several handlers.
 */
#include "shared/StrCon.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// Each case runs one routine and gives its result as text, so that the whole
// contract reads as one table.
struct Case {
  // Label printed when the row fails.
  const char* what;
  // The routine is called only when the loop at the end runs the row.
  std::function<std::string()> run;
  std::string expected;
};

// N and B turn numbers and flags into text, so every row compares strings.
std::string N(int n) { return std::to_string(n); }
std::string B(bool b) { return b ? "true" : "false"; }

TEST(StrCon, TableOfCases) {
  // Captured by copy in the KeepChars lambda, since the other lambdas capture nothing.
  const CharSet digits = CharSet::Digits();
  const std::vector<Case> cases = {
      // Searching.
      {"PosFrom from 3", [] { return N(PosFrom("b", "abcb", 3, false)); }, "4"},
      {"PosFrom ignoring case", [] { return N(PosFrom("B", "abcb", 0, true)); }, "2"},
      {"PosFrom case-sensitive", [] { return N(PosFrom("B", "abcb", 0, false)); }, "0"},
      {"PosFrom beyond the end", [] { return N(PosFrom("b", "abcb", 9, false)); }, "0"},
      {"PosFrom at the last char", [] { return N(PosFrom("b", "abcb", 4, false)); }, "4"},
      {"PosFrom empty needle", [] { return N(PosFrom("", "abc", 0, false)); }, "0"},
      {"PosFrom empty text", [] { return N(PosFrom("a", "", 0, false)); }, "0"},
      {"PosFromNoCase", [] { return N(PosFromNoCase("CB", "abcb", 2)); }, "3"},
      {"RPos runs past the end", [] { return N(RPos("ab", "xa")); }, "0"},
      {"RPos last of two", [] { return N(RPos("ab", "abab")); }, "3"},
      {"RPos ignoring case", [] { return N(RPos("AB", "abab", true)); }, "3"},
      {"RPos empty needle", [] { return N(RPos("", "abab")); }, "0"},
      {"WordPos skips inner hit", [] { return N(WordPos("LF", "VLF LF HF", CharSet{' '})); }, "5"},
      {"WordPos at both ends", [] { return N(WordPos("ab", "ab", CharSet{' '})); }, "1"},
      {"WordPos empty word", [] { return N(WordPos("", "a b", CharSet{' '})); }, "0"},
      {"ContainsWord whole", [] { return B(ContainsWord("LF", "VLF LF HF")); }, "true"},
      {"ContainsWord inside only", [] { return B(ContainsWord("LF", "VLF")); }, "false"},
      {"ContainsWord at the end", [] { return B(ContainsWord("HF", "LF HF")); }, "true"},
      {"CharInStr yes", [] { return B(CharInStr(',', "1,5")); }, "true"},
      {"CharInStr empty text", [] { return B(CharInStr(',', "")); }, "false"},
      {"StrStartsWith plain", [] { return B(StrStartsWith("ab", "abc")); }, "true"},
      {"StrStartsWith compacted",
       [] { return B(StrStartsWith("Beat  Time", "  Beat Time  x", ' ')); }, "true"},
      {"StrStartsWith empty prefix", [] { return B(StrStartsWith("", "")); }, "true"},
      {"StrStartsWith longer prefix", [] { return B(StrStartsWith("abcd", "abc")); }, "false"},
      // Cutting.
      {"StrBefore", [] { return StrBefore(";", "12;34"); }, "12"},
      {"StrAfter", [] { return StrAfter(";", "12;34"); }, "34"},
      {"StrAfter missing", [] { return StrAfter("x", "abc"); }, ""},
      {"StrBefore missing", [] { return StrBefore("x", "abc"); }, "abc"},
      {"StrBefore from a start position", [] { return StrBefore(";", "1;2;3", 3); }, "1;2"},
      {"StrAfter multi-char separator", [] { return StrAfter("::", "a::b::c"); }, "b::c"},
      {"StrBeforeLast extension", [] { return StrBeforeLast(".", "C:\\data\\rec.01.rri"); },
       "C:\\data\\rec.01"},
      {"StrBeforeLast missing", [] { return StrBeforeLast(".", "noext"); }, "noext"},
      {"StrAfterLast missing", [] { return StrAfterLast(".", "noext"); }, ""},
      {"StrAfterLast folder", [] { return StrAfterLast("\\", "C:\\data\\rec.rri"); }, "rec.rri"},
      {"StrBeforeLast empty text", [] { return StrBeforeLast(".", ""); }, ""},
      {"StripPrefix present", [] { return StripPrefix("0x", "0x1F"); }, "1F"},
      {"StripPrefix absent", [] { return StripPrefix("0x", "1F"); }, "1F"},
      {"StrMid", [] { return StrMid("abcdef", 2, 3); }, "bcd"},
      {"StrMid fewer at the end", [] { return StrMid("abcdef", 5, 9); }, "ef"},
      {"StrMid beyond the end", [] { return StrMid("abc", 4, 1); }, ""},
      {"StrMid from 0 taken as 1", [] { return StrMid("abc", 0, 2); }, "ab"},
      // Filtering and replacing.
      {"CompactChar blanks", [] { return CompactChar("  12   34  ", ' '); }, "12 34"},
      {"CompactChar only blanks", [] { return CompactChar("   ", ' '); }, ""},
      {"CompactChar quotes", [] { return CompactChar("\"\"a\"\"\"b\"", '"'); }, "a\"b"},
      {"CompactChar empty", [] { return CompactChar("", ' '); }, ""},
      {"CompactChar runs of every length", [] { return CompactChar("\t\ta\tbc\t\t\td\t", '\t'); },
       "a\tbc\td"},
      {"CompactChar without the character", [] { return CompactChar("abc", ' '); }, "abc"},
      {"KeepChars digits", [digits] { return KeepChars("a1b2", digits); }, "12"},
      {"StripChar", [] { return StripChar("1.234.5", '.'); }, "12345"},
      {"StripChars",
       [] {
         return StripChars("a,b;c", CharSet{',', ';'});
       },
       "abc"},
      {"ReplaceChars",
       [] {
         return ReplaceChars("a-b_c", CharSet{'-', '_'}, ' ');
       },
       "a b c"},
      {"StrReplaceAll commas", [] { return StrReplaceAll(",", ".", "1,5;2,5"); }, "1.5;2.5"},
      {"StrReplaceAll new holds old", [] { return StrReplaceAll("a", "aa", "aba"); }, "aabaa"},
      {"StrReplaceAll quote-comma-quote",
       [] { return StrReplaceAll("\",\"", ";", "\"1\",\"2\",\"3\""); }, "\"1;2;3\""},
      {"StrReplaceAll to empty", [] { return StrReplaceAll("ab", "", "xabyab"); }, "xy"},
      {"StrReplaceAll empty old", [] { return StrReplaceAll("", "x", "abc"); }, "abc"},
      {"StrReplaceAll missing", [] { return StrReplaceAll(";", "\t", "abc"); }, "abc"},
      {"StrReplaceAllEx no case",
       [] { return StrReplaceAllEx("ab", "x", CharSet{}, false, false, "AbaB"); }, "xx"},
      {"StrReplaceAllEx whole words",
       [] { return StrReplaceAllEx("LF", "lf", CharSet{' '}, true, true, "VLF LF LFx LF"); },
       "VLF lf LFx lf"},
      {"StrReplaceAllEx whole words, no delimiters",
       [] { return StrReplaceAllEx("LF", "lf", CharSet{}, true, true, "VLF LF"); }, "Vlf lf"},
      {"StrReplaceOnce moves pos",
       [] {
         // pos is in and out: starting at 0, the first b is found at 2 and replaced, and pos ends
         // at 4, just past the two inserted characters.
         int pos = 0;
         std::string r = StrReplaceOnce("b", "XY", pos, CharSet{}, true, false, "abcb");
         return r + " " + N(pos);
       },
       "aXYcb 4"},
      {"StrReplaceOnce not found",
       [] {
         // When no match remains from the start position, the text comes back unchanged and pos is
         // set to 0.
         int pos = 3;
         std::string r = StrReplaceOnce("a", "X", pos, CharSet{}, true, false, "abc");
         return r + " " + N(pos);
       },
       "abc 0"},
      // Formatting.
      {"StrUpper", [] { return StrUpper("abc1;x"); }, "ABC1;X"},
      {"PadStr right", [] { return PadStr("ab", 4, '*'); }, "ab**"},
      {"PadStr left", [] { return PadStr("ab", -4, '*'); }, "**ab"},
      {"PadStr longer unchanged", [] { return PadStr("abcdef", 4, '*'); }, "abcdef"},
      {"FitStr cuts keeping the start", [] { return FitStr("abcdef", -4, '*'); }, "abcd"},
      {"FitStr pads", [] { return FitStr("ab", 3, '_'); }, "ab_"},
      {"IntToStrPad pads", [] { return IntToStrPad(7, 2, '0'); }, "07"},
      {"IntToStrPad never cuts", [] { return IntToStrPad(123, 2, '0'); }, "123"},
      {"IntToStrPad width 0", [] { return IntToStrPad(5, 0, '0'); }, "5"},
      {"BaseToStr hex padded", [] { return BaseToStr(255, "0123456789ABCDEF", 4); }, "00FF"},
      {"BaseToStr zero", [] { return BaseToStr(0, "01", 0); }, "0"},
      {"BaseToStr binary", [] { return BaseToStr(5, "01", 0); }, "101"},
      {"BaseToStr max value", [] { return BaseToStr(0xFFFFFFFFu, "0123456789ABCDEF", 0); },
       "FFFFFFFF"},
  };
  // Each failure names its row by its what label.
  for (const Case& c : cases) EXPECT_EQ(c.run(), c.expected) << c.what;
}

// Replacing all occurrences is the repetition of StrReplaceOnce from position
// 1 until nothing is found; the fast form must agree with it everywhere,
// including whole-word checks right after a replacement.
TEST(StrCon, ReplaceAllAgreesWithRepeatedReplaceOnce) {
  // The texts hold repeated, adjacent and space-separated matches in mixed case.
  const char* const texts[] = {"", "a", "aa", "a a", "aba", "A a-a", "a  b a", "ba ab a", "aAa"};
  // The edits include replacements that contain the old text, delete it, or add delimiters. These
  // change the whole-word context of the next match, and they change whether the inserted text
  // could be matched again.
  const std::pair<const char*, const char*> edits[] = {
      {"a", "aa"}, {"a", ""}, {"a", "b "}, {"a", " "}, {"ab", "x"}, {"a a", "a"}, {"A", "-"}};
  const CharSet delimSets[] = {CharSet{}, CharSet{' '}, CharSet{' ', '-'}};
  for (const char* text : texts)
    for (const auto& [oldSub, newSub] : edits)
      for (const CharSet& delims : delimSets)
        for (bool caseSensitive : {true, false})
          for (bool wholeWord : {true, false}) {
            // The reference result starts at position 1. It loops until StrReplaceOnce reports 0,
            // each call resuming where the previous replacement ended.
            std::string slow = text;
            int pos = 1;
            while (pos != 0)
              slow = StrReplaceOnce(oldSub, newSub, pos, delims, caseSensitive, wholeWord, slow);
            EXPECT_EQ(StrReplaceAllEx(oldSub, newSub, delims, caseSensitive, wholeWord, text), slow)
                << "'" << text << "' '" << oldSub << "'->'" << newSub << "' case " << caseSensitive
                << " word " << wholeWord;
          }
}

TEST(StrCon, RoutinesNeverTouchTheirArguments) {
  // Every call's result is discarded; only s is compared afterwards, so a routine that altered its
  // argument would show here.
  std::string s = "a,b";
  const std::string copy = s;
  StrReplaceAll(",", ";", s);
  ReplaceChars(s, CharSet{','}, ' ');
  CompactChar(s, ',');
  EXPECT_EQ(s, copy);
}

// A width of 32768 raises StrConError, while an ordinary width pads on the left with the fill
// character.
TEST(StrCon, IntToStrPadRejectsHugeWidth) {
  EXPECT_THROW(IntToStrPad(1, 32768, '0'), StrConError);
  EXPECT_EQ(IntToStrPad(1, 5, ' '), "    1");
}

TEST(StrCon, BaseToStrEmptyKeyNamesTheRoutine) {
  try {
    BaseToStr(1, "", 0);
    FAIL() << "no error raised";
  } catch (const StrConError& e) {
    // The text has one line for the key, one for the reason and one naming the routine, each
    // ending in CR LF.
    EXPECT_STREQ(e.what(), "Key: \r\nInvalid Key\r\nFunc: BaseToStr\r\n");
  }
}

TEST(StrCon, ErrorChainCollectsRoutineAndClassNames) {
  // An error passing through two more routines, one of them repeated in
  // other case, keeps its text and gathers the names once each.
  try {
    // Each RaiseStrConError inside a catch builds on the error being handled. It puts its own
    // message first and appends its routine and class names. The repeated routine, written here in
    // lower case, is not added again.
    try {
      try {
        BaseToStr(1, "", 0);
      } catch (...) {
        RaiseStrConError("while writing the hour", "WriteStartTime", "TImporter");
      }
    } catch (...) {
      // An empty message adds no line. The final text ends with the Class line and no CR LF after
      // it.
      RaiseStrConError("", "basetostr", "TMainForm");
    }
    FAIL() << "no error raised";
  } catch (const StrConError& e) {
    EXPECT_STREQ(e.what(),
                 "while writing the hour\r\nKey: \r\nInvalid Key\r\n"
                 "Func: BaseToStr,WriteStartTime\r\nClass: TImporter,TMainForm");
  }
}

// Raised outside any handler, the text has only its own message and routine. A Class line appears
// only when a class name is given.
TEST(StrCon, ErrorOutsideAHandlerCarriesOnlyItsOwnParts) {
  try {
    RaiseStrConError("bad", "F");
  } catch (const StrConError& e) {
    EXPECT_STREQ(e.what(), "bad\r\nFunc: F\r\n");
  }
}

}  // namespace
