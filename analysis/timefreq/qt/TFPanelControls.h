#pragma once
// What the chart editor of the waterfall and surface reaches on the chart's
// control panel: the value, range and enabled state of a control by its name
// ("CheckBox5", "UpDown12", "ComboBox2"), the colour of a colour button
// ("ButtonColor9"), and the two ways to change them. The control panels
// implement it; the editor sees nothing else of the panels or the window.
#include <QColor>
#include <QString>
#include <functional>
#include <optional>
#include <utility>

class QObject;

namespace belvaro {

class TTFPanelControls {
 public:
  virtual int ControlValue(const QString& control) const = 0;
  // A control set as the user would: the value, then its effect.
  virtual void SetControl(const QString& control, int value) = 0;
  // Whether the panel's control or colour button takes input; true for a
  // name the panel has no such control of.
  virtual bool ControlEnabled(const QString& control) const = 0;
  // The range of an up-down; nothing for another control.
  virtual std::optional<std::pair<int, int>> ControlRange(const QString& control) const = 0;
  // The colour a colour button shows; invalid for a name that is none.
  virtual QColor ButtonColour(const QString& button) const = 0;
  // A colour button pressed and the colour confirmed.
  virtual void ChooseColour(const QString& button, const QColor& colour) = 0;
  // The colour dialog; nothing when cancelled.
  virtual std::optional<QColor> AskColour(const QColor& start) = 0;
  // `changed` runs on every change of the control's value, for as long as
  // `context` lives.
  virtual void WatchControl(const QString& control, QObject* context,
                            const std::function<void()>& changed) = 0;

 protected:
  ~TTFPanelControls() = default;
};

}  // namespace belvaro
