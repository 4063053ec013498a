#pragma once
// The plain controls the windows place by hand: each named (tests and the look find it by that
// name) and put at its rectangle on `parent`.

#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRect>
#include <QString>
#include <QWidget>

#include <string>

namespace cz {

template <typename T>
T* placed(T* control, const char* name, QRect at) {
  control->setObjectName(name);
  control->setGeometry(at);
  return control;
}

inline QLabel* label(QWidget* parent, const char* name, const char* text, QRect at) {
  return placed(new QLabel(QString::fromUtf8(text), parent), name, at);
}

inline QLabel* label(QWidget* parent, const char* name, const std::string& text, QRect at) {
  return label(parent, name, text.c_str(), at);
}

inline QLineEdit* edit(QWidget* parent, const char* name, QRect at) {
  return placed(new QLineEdit(parent), name, at);
}

// A button Enter in a box beside it does not press.
inline QPushButton* button(QWidget* parent, const char* name, const char* text, QRect at) {
  auto* b = placed(new QPushButton(QString::fromUtf8(text), parent), name, at);
  b->setAutoDefault(false);
  return b;
}

// A date box with a calendar to pick from, showing dates as `format` ("yyyy-MM-dd").
inline QDateEdit* datePicker(QWidget* parent, const char* name, QRect at, const char* format) {
  auto* d = placed(new QDateEdit(parent), name, at);
  d->setCalendarPopup(true);
  d->setDisplayFormat(format);
  return d;
}

}  // namespace cz
