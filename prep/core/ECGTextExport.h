#pragma once
// The ECG text export and the event-marker texts of the preparation program.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

#include "prep/handover/HandOverFiles.h"
#include "shared/MarkerList.h"

namespace prep {

namespace fs = std::filesystem;

// One line of the export: the time i / rateHz in s with four decimals, a TAB,
// the sample, CR LF. Appends to `out`.
void AppendECGTextLine(std::string& out, std::uint64_t i, double rateHz, std::int16_t sample);

// The sample rate of the export: the trailer's when the sample file has one,
// else the rate the detection used (rateFactor × 500).
double ECGTextExportRate(const SampleFileInfo& info, double rateFactor);

// Writes every real sample of `ecgFile` as a line (the first at 1 / rate s),
// streaming, whole or not at all. `progress` gets the fraction done now and
// then.
bool ExportECGText(const fs::path& ecgFile, const fs::path& target, double rateFactor,
                   std::string& error, const std::function<void(double)>& progress = {});

// The marker list of the preparation program: times from the record start,
// the clock start in days added.
shared::TMarkerListText MarkerListText(const TMarkerList& markers, double clockStartDays, bool hms);

inline constexpr const char* NoMarkersMessage = "No Event Markers in this file!";

}  // namespace prep
