// The first minute of a real ECG (MIT-BIH record 100, MLII, decoded by the
// MIT reader) written as a text, a CSV and a one-channel binary recording,
// each through the open command, its windows and the detection run.

#include <QLabel>
#include <QPlainTextEdit>
#include <QTest>
#include <algorithm>
#include <cmath>
#include <fstream>

#include "platform/Prompt.h"
#include "prep/core/InputKinds.h"
#include "prep/core/qt/TessinaFixture.h"
#include "prep/readers/MitReader.h"
#include "prep/readers/MitScoring.h"
#include "prep/readers/qt/BinFileForm.h"
#include "prep/readers/qt/ReaderWindow.h"
#include "prep/readers/qt/RegisterReaders.h"
#include "prep/readers/qt/SepForm.h"
#include "prep/readers/qt/TextFileForm.h"

namespace fs = std::filesystem;

namespace {

// Checks each single-file reader against one minute of record 100. Each test writes the samples
// loaded at start in that reader's layout, points the main form's open command at the file,
// answers every window through Drive, and scores the beats the detection run finds against the
// record's annotations. Prepare sets the shared format fields each reader reads and sends RR
// output into the start folder. Tests that need other fields set them after Prepare and before
// Open1Click. The ECG is loaded once in initTestCase, and init skips every test unless it is
// exactly one minute long.
const fs::path kShared = fs::path(SHARED_DATA_DIR);
const QString kShots = "/tmp/i23";
constexpr int kRate = 360;
// 60 s × 360 Hz = 21600 samples.
constexpr int kMinute = 60 * kRate;

// Returns an empty vector when the header cannot be opened; samples past the first minute are
// streamed but dropped, and each kept value is truncated to int.
std::vector<int> FirstMinuteOf100() {
  prep::TMitReader mit;
  std::string error;
  std::int64_t total = 0;
  std::vector<int> v;
  if (!mit.Open(kShared / "mitdb/100.hea", error)) return v;
  mit.StreamChannel(
      1, total,
      [&](double x) {
        if (v.size() < kMinute) v.push_back(static_cast<int>(x));
      },
      error);
  return v;
}

}  // namespace

class TstTextBinWindows : public QObject {
  Q_OBJECT

  prep::test::PromptScope prompts_;
  platform::ScriptedPrompt* prompt_ = nullptr;
  std::vector<int> ecg_;

  // Answers every window: a shot of each, then "Continue".
  static void Drive(prep::test::TessinaStart& s, const QString& shot,
                    const std::function<void(prep::TReaderWindow&)>& check) {
    // Replaces the form's dialog runner. The separator form is accepted, a reader window gets its
    // checks and then OK, and any other dialog is shot with a _first suffix and accepted. The
    // return is the result the dialog holds after that answer.
    s.form->ExecDialog = [shot, check](QDialog& d) {
      d.resize(1000, 560);
      d.show();
      QTest::qWait(20);
      if (auto* sep = qobject_cast<prep::TSepForm*>(&d)) {
        prep::test::Shot(d, kShots, shot + ".png");
        (void)sep;
        d.accept();
      } else if (auto* w = qobject_cast<prep::TReaderWindow*>(&d)) {
        prep::test::Shot(*w, kShots, shot + ".png");
        check(*w);
        w->OKBtnClick();
      } else {
        prep::test::Shot(d, kShots, shot + "_first.png");
        d.accept();
      }
      const int result = d.result();
      d.hide();
      return result;
    };
  }

  // Detection of the converted minute against the annotations after 10 s.
  // `readAsHz`: the rate at which the detection run reads the sample file.
  void Score(const char* what, double readAsHz = kRate) {
    std::vector<double> ref, det;
    // Reference times are annotation sample indices divided by readAsHz: sample 3600 is 10 s at
    // 360 Hz but 7.2 s when the run reads the file as 500 Hz, so both lists share one clock.
    for (auto t : prep::test::ReadBeatAnnotations(kShared / "mitdb/100.atr"))
      if (t < kMinute) ref.push_back(static_cast<double>(t) / readAsHz);
    for (int i = 0; i < prep::BeatCount; ++i) det.push_back(prep::BeatTimes[i]);
    // 0.150 is the matching window in seconds, and 10 the seconds left out at the start.
    const auto score = prep::test::ScoreBeats(ref, det, 0.150, 10);
    qInfo("%s of record 100's first minute: %d beats, Se %.2f %%, +P %.2f %%", what,
          prep::BeatCount, score.Se(), score.PP());
    // Both sensitivity and positive predictivity must reach 98 %.
    QVERIFY(score.Se() >= 98.0);
    QVERIFY(score.PP() >= 98.0);
    prep::SaveSettingsMode = 1;
    prep::AutosaveRRIMode = 1;
  }

  void Prepare(prep::test::TessinaStart& s, prep::FormatSection section, const fs::path& file,
               int kind) {
    s.form->show();
    prompt_->ChooseFile(file.string(), prep::RowOfInputKind(kind));
    auto& f = prep::Format(section);
    f.ECGGain = 2;  // the MIT reader's ×4 on its 4096 full scale
    f.ZeroAdjust = 0;
    f.Invert = false;
    f.Filter = true;
    f.DeleteSource = 1;
    f.SamplingRate = kRate;
    prep::RRIPathIsECGPath = false;
    // RR output goes into the start folder rather than next to the ECG file.
    prep::RRFolder = (s.dir / "RRIsamples").string();
  }

 private slots:
  void initTestCase() {
    prep::RegisterReaders();
    if (fs::exists(kShared / "mitdb/100.hea")) ecg_ = FirstMinuteOf100();
  }
  void init() {
    prompt_ = prompts_.Begin();
    if (ecg_.size() != kMinute) QSKIP("shared data missing: mitdb/100");
  }
  void cleanup() {
    const std::string failure = prompts_.End();
    QVERIFY2(failure.empty(), failure.c_str());
  }

  void textRecordingOfRecord100() {
    prep::test::TessinaStart s('g');
    const fs::path file = s.dir / "rec100.txt";
    {
      std::ofstream out(file, std::ios::binary);
      // Two % lines come first; each data line holds the time in seconds, a tab, then the value
      // divided by 200, so 200 ADC units become 1.
      out << "% MIT-BIH record 100, first minute\r\n% time (s)\tMLII (ADC units)\r\n";
      for (int i = 0; i < kMinute; ++i)
        out << i / double(kRate) << "\t" << ecg_[static_cast<std::size_t>(i)] / 200.0 << "\r\n";
    }
    Prepare(s, prep::FormatSection::Text, file, 5);
    // The values are in mV here: gain 400 gives the ADC units × 2 again.
    prep::Format(prep::FormatSection::Text).ECGGain = 400;
    prep::Format(prep::FormatSection::Text).ECGChannel = 2;
    Drive(s, "text_reader", [](prep::TReaderWindow& w) {
      QCOMPARE(w.windowTitle(), QString("Text Data File - rec100.txt"));
      QCOMPARE(w.SelectedChannel(), 2);
      QCOMPARE(w.findChild<QLabel*>("LabelNC")->text(), QString("2"));
    });
    s.form->Open1Click();
    // Offset comes back as 2, the number of % lines written before the data.
    QCOMPARE(prep::Format(prep::FormatSection::Text).Offset, 2.0);
    Score("Text");
  }

  // A text file without line ends is refused before any window, with the
  // reason; a long line is shown cut in the first window.
  void textRecordingWithOverlongLines() {
    prep::test::TessinaStart s('g');
    s.form->show();
    const int row = prep::RowOfInputKind(5);
    const fs::path endless = s.dir / "endless.txt";
    std::ofstream(endless, std::ios::binary) << "1\t2";
    // resize_file pads the 3-byte file with zero bytes to 64 MiB (67108864 bytes), so the file
    // holds no line end at all.
    fs::resize_file(endless, std::uintmax_t{64} << 20);
    prompt_->ChooseFile(endless.string(), row);
    prompt_->ChooseFile(std::nullopt);  // the open dialog again: cancelled
    int windows = 0;
    // Counts every window and rejects it; a count of zero after the open shows the file was
    // refused before any window.
    s.form->ExecDialog = [&windows](QDialog&) { return ++windows, int(QDialog::Rejected); };
    s.form->Open1Click();
    QCOMPARE(windows, 0);
    QVERIFY2(
        prompt_->LastText().find("line 1 is longer than 1048576 characters") != std::string::npos,
        prompt_->LastText().c_str());
    // Only the line-length reason is given, not a too-short file.
    QVERIFY(prompt_->LastText().find("too short") == std::string::npos);

    const fs::path wide = s.dir / "wide.txt";
    {
      std::ofstream out(wide, std::ios::binary);
      // A first line of 20002 characters, then 10000 short data lines.
      out << "% " << std::string(20000, 'x') << "\r\n";
      for (int i = 0; i < 10000; ++i) out << i << "\t" << i % 7 << "\r\n";
    }
    prompt_->ChooseFile(wide.string(), row);
    prompt_->ChooseFile(std::nullopt);
    QString shown;
    s.form->ExecDialog = [&shown](QDialog& d) {
      d.resize(1000, 560);
      d.show();
      QTest::qWait(20);
      prep::test::Shot(d, kShots, "text_first_window_long_line.png");
      shown = d.findChild<QPlainTextEdit*>("Memo1")->toPlainText();
      d.hide();
      return int(QDialog::Rejected);  // "Back"
    };
    s.form->Open1Click();
    // 102 lines: the first line cut to kShownTextLineLength, 100 data lines starting at 0\t0, then
    // the etc. marker.
    const QStringList lines = shown.split('\n');
    QCOMPARE(lines.size(), 102);
    QCOMPARE(lines[0].size(), qsizetype(prep::kShownTextLineLength));
    QCOMPARE(lines[1], QString("0\t0"));
    QCOMPARE(lines[101], QString("... etc. ..."));
  }

  void csvRecordingOfRecord100() {
    prep::test::TessinaStart s('g');
    const fs::path file = s.dir / "rec100.csv";
    {
      std::ofstream out(file, std::ios::binary);
      for (int i = 0; i < kMinute; ++i)
        out << i << ";" << ecg_[static_cast<std::size_t>(i)] << "\r\n";
    }
    Prepare(s, prep::FormatSection::CSV, file, 9);
    prep::Format(prep::FormatSection::CSV).ECGChannel = 2;
    Drive(s, "csv_reader", [](prep::TReaderWindow& w) {
      QCOMPARE(w.windowTitle(), QString::fromUtf8("Cardiax\u2122 CSV Format - rec100.csv"));
      QCOMPARE(w.findChild<QLabel*>("LabelSR")->text(), QString("360 Hz"));
    });
    s.form->Open1Click();
    Score("CSV");
  }

  void binaryRecordingOfRecord100() {
    prep::test::TessinaStart s('g');
    const fs::path file = s.dir / "rec100.bfd";
    {
      std::ofstream out(file, std::ios::binary);
      // One second of zeros before the ECG, skipped by the offset.
      std::vector<std::int16_t> w(kRate, 0);
      for (int v : ecg_) w.push_back(static_cast<std::int16_t>(v));
      // Words are written in native byte order, two bytes each: (360 + 21600) × 2 = 43920 bytes.
      out.write(reinterpret_cast<const char*>(w.data()),
                static_cast<std::streamsize>(w.size() * 2));
    }
    Prepare(s, prep::FormatSection::BIN, file, 2);
    prep::Format(prep::FormatSection::BIN).Offset = kRate;
    Drive(s, "bin_reader", [](prep::TReaderWindow& w) {
      QCOMPARE(w.windowTitle(), QString("One Channel Binary Format - rec100.bfd"));
      QCOMPARE(w.DisplayValues().size(), std::size_t{4000});
    });
    s.form->Open1Click();
    Score("One-channel binary");
  }

  void rawRecordingOfRecord100() {
    prep::test::TessinaStart s('g');
    const fs::path file = s.dir / "rec100.raw";
    {
      // An 11-byte header, then 3 channels: a ramp, the ECG, zeros.
      std::string bytes(10, 'h');
      for (int i = 0; i < kMinute; ++i)
        for (int v : {i % 100, ecg_[static_cast<std::size_t>(i)], 0}) {
          // Each value becomes a little-endian word in three interleaved channels; the uint16 cast
          // turns a negative value into two's complement, so -1 is written as 0xFF 0xFF.
          bytes += static_cast<char>(static_cast<std::uint16_t>(v) & 0xff);
          bytes += static_cast<char>(static_cast<std::uint16_t>(v) >> 8);
        }
      std::ofstream(file, std::ios::binary) << bytes;
    }
    Prepare(s, prep::FormatSection::RAW, file, 7);
    auto& f = prep::Format(prep::FormatSection::RAW);
    f.Offset = 11;
    f.ChannelCount = 3;
    f.ECGChannel = 2;
    Drive(s, "raw_reader", [](prep::TReaderWindow& w) {
      QCOMPARE(w.windowTitle(), QString::fromUtf8("Data Translation\u2122 Format - rec100.raw"));
      QCOMPARE(w.findChild<QLabel*>("LabelNC")->text(), QString("3"));
      QCOMPARE(w.SelectedChannel(), 2);
    });
    s.form->Open1Click();
    // The channel count set above ends up in the settings file under RAW Format.
    QCOMPARE(s.form->SettingsIni().ReadInteger("RAW Format", "no. of channels", 0), 3);
    Score("Data Translation");
  }

  void emblaRecordingOfRecord100() {
    prep::test::TessinaStart s('g');
    const fs::path file = s.dir / "rec100.ebm";
    {
      // 100 samples of a header, then the ECG.
      std::vector<std::int16_t> w(100, 0x4142);
      for (int v : ecg_) w.push_back(static_cast<std::int16_t>(v));
      std::ofstream out(file, std::ios::binary);
      out.write(reinterpret_cast<const char*>(w.data()),
                static_cast<std::streamsize>(w.size() * 2));
    }
    Prepare(s, prep::FormatSection::Embla, file, 6);
    // Offset is set to the 100 header words written before the ECG.
    prep::Format(prep::FormatSection::Embla).Offset = 100;
    Drive(s, "embla_reader", [](prep::TReaderWindow& w) {
      QCOMPARE(w.windowTitle(), QString("Embla Format File - rec100.ebm"));
      QCOMPARE(w.findChild<QLabel*>("LabelSR")->text(), QString("360 Hz"));
    });
    s.form->Open1Click();
    Score("Embla");
  }

  void vitaportRecordingConvertsAt512Hz() {
    prep::test::TessinaStart s('g');
    const fs::path file = s.dir / "rec100.vpd";
    {
      // The ECG as 12-bit big-endian words around 2048, read as 256 Hz.
      std::string bytes;
      for (int v : ecg_) {
        // Shifted into 0..4095 and written high byte first: -100 becomes 1948, stored as 0x07
        // 0x9C.
        const int w = std::clamp(v + 2048, 0, 4095);
        bytes += static_cast<char>(w >> 8);
        bytes += static_cast<char>(w & 0xff);
      }
      std::ofstream(file, std::ios::binary) << bytes;
    }
    Prepare(s, prep::FormatSection::Vitaport, file, 3);
    auto& f = prep::Format(prep::FormatSection::Vitaport);
    f.SamplingRate = 500;  // none of the three: read as 512 Hz
    f.RecordFormat = 0;
    f.Offset = 0;
    Drive(s, "vitaport_reader", [](prep::TReaderWindow& w) {
      QCOMPARE(w.windowTitle(), QString::fromUtf8("Vitaport\u2122 File Format - rec100.vpd"));
      QCOMPARE(w.DisplayValues().size(), std::size_t{5000});
    });
    s.form->Open1Click();
    QCOMPARE(f.SamplingRate, 512);
    // With the rate changed from the annotations' 360 Hz, only a beat count is checked here, not a
    // score.
    QVERIFY(prep::BeatCount > 40);
    prep::SaveSettingsMode = 1;
    prep::AutosaveRRIMode = 1;
  }

  void adcFileOfRecord100() {
    prep::test::TessinaStart s('g');
    const fs::path file = s.dir / "rec.ch2";
    {
      // Channel 1 a ramp, channel 2 the ECG × 2, both in 16ths as the ADC delivers.
      std::vector<std::int16_t> w;
      for (int i = 0; i < kMinute; ++i) {
        // Two channels interleaved per sample; an ECG value of -100 is stored as -3200.
        w.push_back(static_cast<std::int16_t>((i % 200) * 16));
        w.push_back(static_cast<std::int16_t>(ecg_[static_cast<std::size_t>(i)] * 2 * 16));
      }
      std::ofstream out(file, std::ios::binary);
      out.write(reinterpret_cast<const char*>(w.data()),
                static_cast<std::streamsize>(w.size() * 2));
    }
    s.form->show();
    prompt_->ChooseFile(file.string(), prep::RowOfInputKind(1));
    // Each channel n gets its own folder ch<n> and a name, ramp or ecg; the checks below find that
    // name as the separated file's extension.
    for (int n = 1; n <= 2; ++n) {
      fs::create_directories(s.dir / ("ch" + std::to_string(n)));
      prep::SystemFolders[static_cast<std::size_t>(n + 6)] =
          (s.dir / ("ch" + std::to_string(n))).string();
      prep::SystemFolders[static_cast<std::size_t>(n + 15)] = n == 1 ? "ramp" : "ecg";
    }
    prep::RefreshFolderCopies();
    prep::ECGChannelIndex = 1;
    prep::SystemInvert = false;
    prep::DeleteADCSource = 1;
    prep::SamplingRate = kRate;
    prep::RRIPathIsECGPath = false;
    prep::RRFolder = (s.dir / "RRIsamples").string();
    // The separator dialog is shot and accepted unchanged.
    s.form->ExecDialog = [](QDialog& d) {
      d.resize(640, 420);
      d.show();
      QTest::qWait(20);
      prep::test::Shot(d, kShots, "adc_separator.png");
      d.accept();
      d.hide();
      return static_cast<int>(QDialog::Accepted);
    };
    s.form->Open1Click();
    QVERIFY(fs::exists(file));
    // Each separated channel holds one 16-bit word per sample: 21600 × 2 = 43200 bytes.
    QCOMPARE(fs::file_size(s.dir / "ch2" / "rec.ecg"), std::uintmax_t{kMinute * 2});
    QCOMPARE(fs::file_size(s.dir / "ch1" / "rec.ramp"), std::uintmax_t{kMinute * 2});
    // The RR file takes the recording's name and lands in the RRIsamples folder set above.
    QCOMPARE(QString::fromStdString(prep::CurrentRRFile),
             QString::fromStdString((s.dir / "RRIsamples" / "rec.rri").string()));
    // A separated channel carries no trailer: the run reads it at 500 Hz.
    Score("ADC channel", 500);
  }
};

QTEST_MAIN(TstTextBinWindows)
#include "tst_text_bin_windows.moc"
