#pragma once
// EDF files for the reader tests: valid ones written by EDFlib, and headers
// written byte by byte where a test needs a damaged one.
#include <edflib.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace prep::test {

struct EdflibSignal {
  int samplesPerRecord;
  double physMin, physMax;
  int digMin, digMax;
  std::string label;
  // Digital value of sample i.
  std::function<int(long long i)> digital;
  std::string dimension = "uV";
};

// An EDF+ file of `records` data records of `durationS` seconds written by
// EDFlib, which adds its annotation signal after the given ones.
inline bool WriteWithEdflib(const std::filesystem::path& path,
                            const std::vector<EdflibSignal>& signalList, int records,
                            double durationS = 1.0) {
  const int h = edfopen_file_writeonly(path.c_str(), EDFLIB_FILETYPE_EDFPLUS,
                                       static_cast<int>(signalList.size()));
  if (h < 0) return false;
  edf_set_datarecord_duration(h, static_cast<int>(durationS * 100000 + 0.5));
  edf_set_startdatetime(h, 2024, 3, 1, 8, 15, 0);
  for (int s = 0; s < static_cast<int>(signalList.size()); ++s) {
    const auto& g = signalList[static_cast<std::size_t>(s)];
    edf_set_samplefrequency(h, s, g.samplesPerRecord);
    edf_set_physical_maximum(h, s, g.physMax);
    edf_set_physical_minimum(h, s, g.physMin);
    edf_set_digital_maximum(h, s, g.digMax);
    edf_set_digital_minimum(h, s, g.digMin);
    edf_set_label(h, s, g.label.c_str());
    edf_set_physical_dimension(h, s, g.dimension.c_str());
  }
  for (int r = 0; r < records; ++r)
    for (const auto& g : signalList) {
      std::vector<int> buf(static_cast<std::size_t>(g.samplesPerRecord));
      for (int m = 0; m < g.samplesPerRecord; ++m)
        buf[static_cast<std::size_t>(m)] =
            g.digital(static_cast<long long>(r) * g.samplesPerRecord + m);
      if (edfwrite_digital_samples(h, buf.data()) != 0) {
        edfclose_file(h);
        return false;
      }
    }
  return edfclose_file(h) == 0;
}

// Every physical value EDFlib reads from each of a file's ordinary signals.
inline bool ReadWithEdflib(const std::filesystem::path& path,
                           std::vector<std::vector<double>>& physical) {
  edf_hdr_struct hdr{};
  if (edfopen_file_readonly(path.c_str(), &hdr, EDFLIB_DO_NOT_READ_ANNOTATIONS) != 0) return false;
  physical.assign(static_cast<std::size_t>(hdr.edfsignals), {});
  for (int s = 0; s < hdr.edfsignals; ++s) {
    auto& v = physical[static_cast<std::size_t>(s)];
    v.resize(static_cast<std::size_t>(hdr.signalparam[s].smp_in_file));
    if (edfread_physical_samples(hdr.handle, s, static_cast<int>(v.size()), v.data()) !=
        static_cast<int>(v.size())) {
      edfclose_file(hdr.handle);
      return false;
    }
  }
  edfclose_file(hdr.handle);
  return true;
}

// A hand-written EDF header: the fixed part, then `ns` signals with the given
// per-signal fields, then `dataBytes` zero bytes of data.
struct RawEdf {
  std::string version = "0";
  std::string startDate = "01.03.24", startTime = "08.15.00";
  std::string headerBytes;  // empty: 256 × (ns + 1)
  std::string duration = "1";
  std::string signalCount;  // empty: ns
  int ns = 1;
  std::string physMin = "-1000", physMax = "1000", digMin = "-32768", digMax = "32767";
  std::string samplesPerRecord = "100";
  std::vector<std::string> samplesOf;  // per signal; samplesPerRecord for those not given
  std::vector<std::string> labels;     // per signal; "ECG" for those not given
  std::size_t dataBytes = 0;
  std::vector<unsigned char> data;  // used instead of zeros when not empty

  bool Write(const std::filesystem::path& path) const {
    auto field = [](std::string s, std::size_t w) {
      s.resize(w, ' ');
      return s;
    };
    std::string h = field(version, 8) + field("patient", 80) + field("recording", 80) +
                    field(startDate, 8) + field(startTime, 8) +
                    field(headerBytes.empty() ? std::to_string(256 * (ns + 1)) : headerBytes, 8) +
                    field("", 44) + field("-1", 8) + field(duration, 8) +
                    field(signalCount.empty() ? std::to_string(ns) : signalCount, 4);
    auto each = [&](const std::string& v, std::size_t w) {
      for (int i = 0; i < ns; ++i) h += field(v, w);
    };
    for (int i = 0; i < ns; ++i)
      h += field(i < static_cast<int>(labels.size()) ? labels[static_cast<std::size_t>(i)] : "ECG",
                 16);
    each("", 80);
    each("uV", 8);
    each(physMin, 8);
    each(physMax, 8);
    each(digMin, 8);
    each(digMax, 8);
    each("", 80);
    for (int i = 0; i < ns; ++i)
      h += field(i < static_cast<int>(samplesOf.size()) ? samplesOf[static_cast<std::size_t>(i)]
                                                        : samplesPerRecord,
                 8);
    each("", 32);
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    std::fwrite(h.data(), 1, h.size(), f);
    if (!data.empty())
      std::fwrite(data.data(), 1, data.size(), f);
    else
      for (std::size_t i = 0; i < dataBytes; ++i) std::fputc(0, f);
    return std::fclose(f) == 0;
  }
};

}  // namespace prep::test
