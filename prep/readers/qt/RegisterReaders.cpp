/*
 * Registers, at start-up, one format-open handler with the main window for each input kind that
 * can be opened. A local table pairs each kind number with a reader factory and, where the format
 * has a window, a window factory. Each row is copied into its own handler, which passes it to
 * OpenWithReader when that kind is opened. Three kinds bypass the table and get handlers of their
 * own. Every window factory casts the generic reader to the concrete type its form expects, so a
 * row's reader and window must belong together.
 */
#include "prep/readers/qt/RegisterReaders.h"

#include "platform/Prompt.h"
#include "prep/core/InputKinds.h"
#include "prep/core/Settings.h"
#include "prep/core/qt/MainForm.h"
#include "prep/handover/HandOverFiles.h"
#include "prep/readers/AcqFormat.h"
#include "prep/readers/BinFormat.h"
#include "prep/readers/CodasFormat.h"
#include "prep/readers/CsvFormat.h"
#include "prep/readers/DataquestFormat.h"
#include "prep/readers/DsiAsciiFormat.h"
#include "prep/readers/DsiFormat.h"
#include "prep/readers/EdfFormat.h"
#include "prep/readers/MedNaticFormat.h"
#include "prep/readers/MitReader.h"
#include "prep/readers/MortaraFormat.h"
#include "prep/readers/Poly5Format.h"
#include "prep/readers/RawFormat.h"
#include "prep/readers/UndescribedFormats.h"
#include "prep/readers/VagusFormat.h"
#include "prep/readers/VitaportFormat.h"
#include "prep/readers/qt/BinFileForm.h"
#include "prep/readers/qt/DSIFileForm.h"
#include "prep/readers/qt/DquestFileForm.h"
#include "prep/readers/qt/EDFFileForm.h"
#include "prep/readers/qt/MNFileForm.h"
#include "prep/readers/qt/MORFileForm.h"
#include "prep/readers/qt/OpenWithReader.h"
#include "prep/readers/qt/RawFileForm.h"
#include "prep/readers/qt/ReaderWindow.h"
#include "prep/readers/qt/SONFileForm.h"
#include "prep/readers/qt/SepForm.h"
#include "prep/readers/qt/TextFileForm.h"
#include "prep/readers/qt/UndescribedFormForm.h"
#include "prep/readers/qt/VPDlgForm.h"
#include "prep/readers/qt/WAVFileForm.h"

namespace prep {

namespace {

// The reader factory for rows whose reader needs no setup: it only default-constructs R.
template <typename R>
std::unique_ptr<TRecordingReader> Make() {
  return std::make_unique<R>();
}

// `r` must be a TEdfReader, since the cast is unchecked; both EDF rows pair this window with
// Make<TEdfReader>.
std::unique_ptr<TReaderWindow> EdfWindow(TRecordingReader& r, TFormatSettings& s, QWidget* p) {
  return std::make_unique<TEDFFileForm>(static_cast<TEdfReader&>(r), s, p);
}

std::unique_ptr<TRecordingReader> MakeCsvReader() {
  auto r = std::make_unique<TCsvReader>();
  // The rate is read from the CSV format settings when the reader is made, so a rate changed later
  // applies from the next open onward.
  r->rateHz = Format(FormatSection::CSV).SamplingRate;
  return r;
}

std::unique_ptr<TReaderWindow> BinWindow(TRecordingReader& r, TFormatSettings& s, QWidget* p) {
  return std::make_unique<TBinFileForm>(static_cast<TBinReader&>(r), s, p);
}

std::unique_ptr<TReaderWindow> RawWindow(TRecordingReader& r, TFormatSettings& s, QWidget* p) {
  return std::make_unique<TRawFileForm>(static_cast<TRawReader&>(r), s, p);
}

std::unique_ptr<TReaderWindow> VpWindow(TRecordingReader& r, TFormatSettings& s, QWidget* p) {
  return std::make_unique<TVPDlgForm>(static_cast<TVitaportReader&>(r), s, p);
}

// The flag becomes a template argument so the same form can serve two rows with a different
// constructor argument each: true for kind 17, false for kind 23.
template <bool FileInfo>
std::unique_ptr<TReaderWindow> UndescribedWindow(TRecordingReader& r, TFormatSettings& s,
                                                 QWidget* p) {
  return std::make_unique<TUndescribedFormatForm>(r, s, FileInfo, p);
}

std::unique_ptr<TReaderWindow> DsiWindow(TRecordingReader& r, TFormatSettings& s, QWidget* p) {
  return std::make_unique<TDSIFileForm>(static_cast<TDsiReader&>(r), s, p);
}

}  // namespace

// Rows with {} supply no window factory. The two Vitaport rows differ only in the reader's
// constructor argument and add a fourth field, false. Kinds 4 and 10 share both the reader and the
// window.
void RegisterReaders() {
  // One row per input kind that has a reader; the kinds are those of the
  // open dialog's rows.
  const TReaderKindRow table[] = {
      {4, Make<TEdfReader>, EdfWindow},
      {10, Make<TEdfReader>, EdfWindow},
      {8, Make<TAcqReader>, {}},
      {12, Make<TMitReader>, {}},
      {9, MakeCsvReader, {}},
      {2, Make<TBinReader>, BinWindow},
      {7, Make<TRawReader>, RawWindow},
      {3, [] { return std::make_unique<TVitaportReader>(false); }, VpWindow, false},
      {6, [] { return std::make_unique<TVitaportReader>(true); }, VpWindow, false},
      {15, Make<TPoly5Reader>, {}},
      {17, Make<TDynaVisionReader>, UndescribedWindow<true>},
      {23, Make<TCustoMedReader>, UndescribedWindow<false>},
      {19, Make<TDsiReader>, DsiWindow},
      {20, Make<TDsiAsciiReader>, {}},
      {11, Make<TCodasReader>, {}},
      {14, Make<TSonReader>, MakeSONFileForm},
      {22, Make<TMortaraReader>, MakeMORFileForm},
      {13, Make<TVagusReader>, {}},
      {16, Make<TDquestReader>, TDquestFileForm::Create},
      {18, Make<TMedNaticReader>, TmNFileForm::Create},
  };
  // The lambda captures `row` by value because `table` is a local array that is gone once this
  // function returns; a reference capture would leave every handler dangling.
  for (const TReaderKindRow& row : table)
    TMainForm::RegisterFormatOpenHandler(
        row.kind, [row](TMainForm& form) { return OpenWithReader(form, row); });
  // Text recordings first ask for the header lines and the column.
  TMainForm::RegisterFormatOpenHandler(5, OpenTextRecording);
  // Multichannel ADC files are split and detected without a reader window.
  TMainForm::RegisterFormatOpenHandler(1, SepClick);
  // WAV finds its beats itself and takes its own road.
  TMainForm::RegisterFormatOpenHandler(21, WAVFormat);
}

}  // namespace prep
