#pragma once

#include <QDialog>

#include <functional>

class QPushButton;

// A small question before a consequential step: a title, a text and two
// buttons. Opens window-modal and deletes itself when closed.
class ConfirmDialog : public QDialog
{
    Q_OBJECT
public:
    enum Tone {
        Normal,
        Destructive, // the confirming button is red and Return cancels
    };

    ConfirmDialog(QWidget *parent, const QString &title, const QString &text, const QString &cancelLabel,
                  const QString &confirmLabel, Tone tone = Normal);

    // Opens the dialog; `confirmed` runs after the confirming button was pressed
    // (and `cancelled`, when given, on any other way of closing).
    static ConfirmDialog *ask(QWidget *parent, const QString &title, const QString &text, const QString &cancelLabel,
                              const QString &confirmLabel, Tone tone, std::function<void()> confirmed,
                              std::function<void()> cancelled = {});

    QPushButton *confirmButton() const { return m_confirm; }
    QPushButton *cancelButton() const { return m_cancel; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void fitToText();

    QPushButton *m_confirm = nullptr;
    QPushButton *m_cancel = nullptr;
};
