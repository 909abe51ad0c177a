/*
 * Holds the export dialog's rules apart from its window: the captions and hints of each group's
 * boxes, which boxes can be used, and the "1"/"0" selection strings kept in the settings. Group
 * numbers index the shared tables ExportGroupDecoded, ExportGroupSizes, ExportItems and
 * BandEnabled without range checks, so each function expects a valid group.
 */
#include "analysis/interchange/ExportSettings.h"

#include "analysis/core/Variable.h"
#include "analysis/interchange/ResultsExport.h"

namespace belvaro {

const std::vector<std::string> ExportBandCaptions = {"Ultra Low Frequency", "Very Low Frequency",
                                                     "Low Frequency", "High Frequency",
                                                     "Very High Frequency"};

// The count comes straight from ExportGroupDecoded.
int ExportBoxCount(int group) { return ExportGroupDecoded[static_cast<size_t>(group)]; }

std::vector<std::string> ExportBoxCaptions(int group) {
  // The NN captions follow the current threshold: a table entry of 50 gives "NN50 Count" and
  // "pNN50".
  const std::string nn = std::to_string(NNThresholdTable[static_cast<size_t>(NNThresholdIndex)]);
  switch (group) {
    case GroupInfo:
      return {"Column Labels Visible", "File Name",      "Duration", "Time range",
              "Recorded (date)",       "Analysed (date)"};
    case GroupStat:
      return {"No. of Samples",
              "Maximum",
              "Minimum",
              "Max./Min.",
              "Range",
              "Mean of NN",
              "Mean of dNN (MSD)",
              "Median",
              "95 % Conf. Interval",
              "99 % Conf. Interval",
              "lnHRV",
              "Coef. of Variance",
              "Variance",
              "Std. Dev. (SDNN)",
              "Std. Err. (SE)",
              "SDSD",
              "RMSSD",
              "NN" + nn + " Count",
              "pNN" + nn,
              "Segment Length",
              "No. of Segments",
              "SDANN",
              "SDNN Index",
              "SDASD"};
    case GroupHist:
      return {"Variability Index", "Dispersion", "Skeweness", "Kurtosis", "Uncertainty", "Mode"};
    case GroupScat:
      return {"SD1 (ms)", "SD2 (ms)",     "SD1 (n.u.)", "SD2 (n.u.)",  "SD1/SD2",     "CSI",
              "CVI",      "dRRt (ms)",    "dRRr (ms)",  "dRRt (n.u.)", "dRRr (n.u.)", "dRRt/dRRr",
              "Centroid", "Ellipse Area", "R^2",        "SEE"};
    case GroupCzf:
      return {"VLF (ms*ms)",
              "LF (ms*ms)",
              "HF (ms*ms)",
              "Var. Tot. (ms*ms)",
              "VLF (%)",
              "LF (%)",
              "HF (%)",
              "LF (n.u.)",
              "HF (n.u.)",
              "LF/HF",
              "VLF/(LF+HF)",
              "VLF(FFT) / VLF(CZF)",
              "LF(FFT) / LF(CZF)",
              "HF(FFT) / HF(CZF)"};
    // Any group not listed gets the spectral captions: four boxes for each of the five bands, then
    // seven more, 27 in all; item k has caption k − 1.
    default: {
      std::vector<std::string> c;
      for (const char* band : {"ULF", "VLF", "LF", "HF", "VHF"})
        for (const char* what :
             {" max. Freq (Hz)", " Power (ms*ms)", " Power (n.u.)", " Power (%)"})
          c.push_back(std::string(band) + what);
      for (const char* rest : {"Total Power (ms*ms)", "Total Power (n.u.)", "LF/HF", "LF/(LF+HF)",
                               "HF/(LF+HF)", "CCVLF", "CCVHF"})
        c.push_back(rest);
      return c;
    }
  }
}

std::string ExportBoxHint(int group, int item) {
  if (group < GroupLo) return "";
  // Items 26 and 27 are the last two spectral boxes, CCVLF and CCVHF.
  if (item == 26) return "Coefficient of Component Variance for LF";
  if (item == 27) return "Coefficient of Component Variance for HF";
  return "";
}

bool ExportBoxEnabled(int group, int item, bool exportOn) {
  // Items 1..20 map to band (item − 1) / 4, so item 7 checks band index 1; items above 20 depend
  // only on exportOn.
  if (group >= GroupLo && item <= 4 * BandCount &&
      !BandEnabled[static_cast<size_t>((item - 1) / 4)])
    return false;
  return exportOn;
}

void RebuildExportSelectionTexts() {
  for (int g = 0; g < ExportGroups; ++g) {
    // The stored strings are longer than the items they select; the spare
    // characters are kept as they were.
    std::string& text = ExportSelectionText[static_cast<size_t>(g)];
    const size_t length = static_cast<size_t>(ExportGroupSizes[static_cast<size_t>(g)]);
    // A short string is padded with '0' up to its stored length.
    if (text.size() < length) text.resize(length, '0');
    // Only the first ExportBoxCount positions change; position k mirrors ExportItems[g][k].
    for (int k = 0; k < ExportBoxCount(g); ++k)
      text[static_cast<size_t>(k)] =
          ExportItems[static_cast<size_t>(g)][static_cast<size_t>(k)] ? '1' : '0';
  }
}

}  // namespace belvaro
