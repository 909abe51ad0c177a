#pragma once
// The About box of every window: program identity, the machine's memory and
// a link to the maker's web site.
#include <QDialog>

class QLabel;

namespace belvaro {

class TAboutBox : public QDialog {
  Q_OBJECT

 public:
  explicit TAboutBox(QWidget* parent = nullptr);

  QLabel* ProductName() const { return productName_; }
  QLabel* Description() const { return description_; }
  QLabel* Version() const { return version_; }
  QLabel* PhysMem() const { return physMem_; }
  QLabel* MemoryLoad() const { return memoryLoad_; }
  QLabel* Link() const { return link_; }

 private:
  QLabel* productName_;
  QLabel* description_;
  QLabel* version_;
  QLabel* physMem_;
  QLabel* memoryLoad_;
  QLabel* link_;
};

// Creates the box, shows it modally and frees it.
void ShowAboutBox(QWidget* parent = nullptr);

}  // namespace belvaro
