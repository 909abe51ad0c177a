#pragma once
// The common format-open handler of the recording readers: the reader table's
// rows and the text recording's own handler both end in it.
#include <functional>
#include <memory>

#include "prep/core/Variable.h"
#include "prep/readers/ReaderFrame.h"

class QWidget;

namespace prep {

class TMainForm;
class TReaderWindow;

// One row of the reader table: the input kind, its reader and, for a format
// with controls of its own, its window (empty: the common reader window).
struct TReaderKindRow {
  int kind = 0;
  std::function<std::unique_ptr<TRecordingReader>()> makeReader;
  std::function<std::unique_ptr<TReaderWindow>(TRecordingReader&, TFormatSettings&, QWidget*)>
      makeWindow;
  // "Back" restores the saved section (a few converters keep the edits).
  bool rereadOnBack = true;
};

// The common format-open handler: checks the chosen file, shows the reader
// window filled from the kind's settings, and after "Continue" saves the
// settings and starts the detection run. True means "show the open dialog
// again" (a rejected file or "Back").
bool OpenWithReader(TMainForm& form, const TReaderKindRow& row);

}  // namespace prep
