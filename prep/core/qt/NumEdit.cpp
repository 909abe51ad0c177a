/*
 * Numeric line edit that keeps the last committed value and shows it with a fixed count of
 * decimals. Commit accepts trimmed text that matches the shown value or lies within the range;
 * otherwise it beeps, reports the stored message, restores the old text and selects it for
 * retyping. CommitAll commits enabled fields in order.
 */
#include "prep/core/qt/NumEdit.h"

#include "platform/Prompt.h"
#include "prep/handover/TextNumbers.h"

namespace prep {

TNumEdit::TNumEdit(const char* name, int decimals, double minimum, double maximum,
                   std::string invalidMessage, QWidget* parent)
    : QLineEdit(parent),
      decimals_(decimals),
      minimum_(minimum),
      maximum_(maximum),
      invalid_(std::move(invalidMessage)) {
  setObjectName(name);
  setMaxLength(10);
}

void TNumEdit::SetRange(double minimum, double maximum) {
  minimum_ = minimum;
  maximum_ = maximum;
}

void TNumEdit::SetValue(double value) {
  value_ = value;
  setText(QString::fromStdString(FixedDot(value, decimals_)));
}

bool TNumEdit::Commit() {
  const std::string text = this->text().trimmed().toStdString();
  // Only sign, digit, dot and comma characters count as a number, and empty text is rejected.
  bool number = !text.empty() && text.find_first_not_of("+-0123456789.,") == std::string::npos;
  const double v = number ? StrToFloatAnyDecimal(text) : 0;
  // The field shows what it held; an unchanged value is always accepted.
  if (number && text == FixedDot(value_, decimals_)) return true;
  if (!number || v < minimum_ || v > maximum_) {
    auto& prompt = platform::CurrentPrompt();
    prompt.Beep();
    prompt.Message(platform::PromptKind::Error, invalid_);
    // Restoring the committed value keeps rejected text out of the field.
    SetValue(value_);
    setFocus();
    selectAll();
    return false;
  }
  value_ = v;
  return true;
}

bool CommitAll(std::initializer_list<TNumEdit*> edits) {
  for (TNumEdit* e : edits)
    if (e->isEnabled() && !e->Commit()) return false;
  return true;
}

}  // namespace prep
