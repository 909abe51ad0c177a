#pragma once
// The importers of the two holter exports of one maker (section "Zymed
// Format"): the TXT export, one interval per line tagged with a class letter
// (input kind 17), and the BEA beat list, beat times in ms of the day with a
// class word (input kind 16).
#include <string>
#include <vector>

#include "analysis/interchange/ImportFrame.h"

namespace belvaro {

// Options of the section "Zymed Format".
struct TZymedOptions {
  int ECGFormatOne = 0;  // 1: the TXT values are heart rates in bpm
  bool APC = false, SUBTYPE = false, ARFCT = false, AESC = false;
  bool RemoveEct = false;
  int MaxDRRI = 20;  // % from the running mean, 5..100
};
TZymedOptions ZymedOptions();
void SetZymedOptions(const TZymedOptions& options);
inline constexpr int ZymedMinDRRI = 5, ZymedMaxDRRI = 100;

// ---- TXT -----------------------------------------------------------------------------
// Line 1 holds the word "Study".
bool ZymedTxtSignature(const std::string& source);
// The dialog's preview: the first four lines.
std::vector<std::string> ZymedTxtPreview(const std::string& source);
// Converts with `options` and the text-file scale (section "Text Format").
TConversion ConvertZymedTxt(const std::string& source, const TZymedOptions& options, double scale,
                            TRRIWriter& out, const TProgress& progress);
TImporter ZymedTxtImporter();

// ---- BEA -----------------------------------------------------------------------------
// Line 1: a number, a blank, and no digit after it.
bool ZymedBeaSignature(const std::string& source);

// What the first lines of a BEA file tell before the conversion.
struct TBeaPreview {
  std::vector<std::string> Lines;   // lines 1 to 31 and "... etc. ..."
  std::string StartText;            // the beat time of line 2
  std::vector<double> NormalTimes;  // the NORMAL beat times of lines 2 to 32 (ms)
};
TBeaPreview ZymedBeaPreview(const std::string& source);
// The mean interval of the NORMAL beats of the preview; 0 with fewer than two.
double BeaFirstReference(const std::vector<double>& normalTimes);

TConversion ConvertZymedBea(const std::string& source, const TZymedOptions& options,
                            TRRIWriter& out, const TProgress& progress);
TImporter ZymedBeaImporter();

}  // namespace belvaro
