#pragma once

#include <QString>

class QLabel;
class QWidget;

// Mail and service text is data, never markup: Qt guesses rich text from a
// leading tag, so every label and tooltip that may show outside text goes
// through these.

// A label that shows its text exactly as given.
QLabel *plainLabel(const QString &text, QWidget *parent);
// Makes an existing label plain and sets its text.
void setPlainText(QLabel *label, const QString &text);
// The hidden, wrapping line under a form that shows why it failed (often
// the service's own words).
QLabel *errorLabel(const QString &objectName, QWidget *parent);

// Tooltips have no plain-text switch: a text that could pass for markup
// becomes rich text that shows it literally, line breaks kept. Empty for an
// empty text (no tooltip).
QString plainToolTip(const QString &text);
void setPlainToolTip(QWidget *widget, const QString &text);
