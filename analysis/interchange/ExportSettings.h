#pragma once
// The rules of the export settings dialog without the window: the captions
// of its check boxes, which boxes are enabled, and the selection strings kept
// in the settings file.
#include <string>
#include <vector>

namespace belvaro {

// The captions of a group's boxes in item order: for the info group items
// 0..5 (item 0 "Column Labels Visible"), for the others items 1..n.
std::vector<std::string> ExportBoxCaptions(int group);
// The hint of a box, empty for most.
std::string ExportBoxHint(int group, int item);
// The captions over the five band columns of a spectral group.
extern const std::vector<std::string> ExportBandCaptions;

// Whether the box of `item` in `group` can be used while "ENABLE" is
// `exportOn`: the four boxes of a disabled band never can.
bool ExportBoxEnabled(int group, int item, bool exportOn);

// ExportSelectionText rebuilt from ExportItems: "1" or "0" per item, at
// least as long as the settings file keeps it.
void RebuildExportSelectionTexts();

// Number of items (boxes) of a group: info 6 (0..5), stat 24, hist 6,
// scat 16, czf 14, lo, ar and fft 27.
int ExportBoxCount(int group);

}  // namespace belvaro
