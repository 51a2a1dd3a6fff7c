// The Qt windows of the calendar and the calculator: they show the model's
// state and hand every click and key to it; the model decides.
#pragma once

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <array>
#include <map>

#include "runtime/forms/model/qvcalendar.h"

namespace brevant {

class QtCalendarDialog : public QDialog {
 public:
  explicit QtCalendarDialog(qvCalendar& calendar, QWidget* parent = nullptr);
  QPushButton* day_button(int n) const { return days_[n - 1]; }
  QPushButton* button(const std::string& name) const;
  QLabel* month_text() const { return month_; }
  QLabel* year_text() const { return year_; }
  void sync();

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void after_model();
  qvCalendar& cal_;
  QLabel* month_;
  QLabel* year_;
  std::map<std::string, QPushButton*> steps_;
  std::array<QPushButton*, 42> days_{};
  std::array<QLabel*, 7> labels_{};
};

class QtCalculatorDialog : public QDialog {
 public:
  explicit QtCalculatorDialog(QVCalculator& calculator, QWidget* parent = nullptr);
  QPushButton* key(const std::string& k) const;
  QLineEdit* display() const { return display_; }

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void press(const std::string& k);
  QVCalculator& calc_;
  QLineEdit* display_;
  std::map<std::string, QPushButton*> keys_;
};

// Makes the calendar and calculator of date and number fields open as these
// windows, modally, and ShellDoc's choice of a program as the Open With
// dialog (qtopenwith.h).
void install_qt_popups();

}  // namespace brevant
