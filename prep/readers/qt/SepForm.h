#pragma once
// The windows of the ADC separator: the settings and confirmation window
// shown before each split, and the per-channel folders and extensions.
#include <QDialog>
#include <array>
#include <functional>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;

namespace prep {

class TMainForm;

class TSepSetForm : public QDialog {
  Q_OBJECT

 public:
  explicit TSepSetForm(QWidget* parent = nullptr);
  void Fill();
  // Takes the edits into the folder settings; false when two extensions are equal.
  bool Store();
  void ChooseFolder(int channel);  // bCH1Click .. bCH8Click

 private:
  std::array<QLineEdit*, 9> dirs_{};
  std::array<QLineEdit*, 9> exts_{};
  QLabel* lecg_ = nullptr;
};

class TSepForm : public QDialog {
  Q_OBJECT

 public:
  explicit TSepForm(QWidget* parent = nullptr);
  // Fills the window for an ADC file of `channels` channels.
  void Fill(const std::string& adcFile, int channels, double durationS, const std::string& created);
  void ECGch();
  void Button1Click();
  void RebuildRows();

  int EcgIndex() const;
  int DeleteIndex() const;
  bool InvertChecked() const;

  // Modal dialogs (the folders window) run through this, so tests answer them.
  std::function<int(QDialog&)> ExecDialog;

 private:
  std::string stem_;
  int channels_ = 0;
  QLabel* lname_ = nullptr;
  QLabel* lsize_ = nullptr;
  QLabel* lcreated_ = nullptr;
  QLabel* lnch_ = nullptr;
  std::array<QLabel*, 9> rows_{};
  std::array<QLabel*, 9> marks_{};
  QComboBox* dropDown_ = nullptr;
  QButtonGroup* deleteGroup_ = nullptr;
  QCheckBox* invbox_ = nullptr;
};

// The open handler of multichannel ADC files: check, settings window,
// split, ECG channel into the sample file, detection without filtering.
bool SepClick(TMainForm& form);

}  // namespace prep
