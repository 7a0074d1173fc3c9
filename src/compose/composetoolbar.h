#pragma once

#include <QDialog>
#include <QString>
#include <QTextCursor>
#include <QWidget>

class QLabel;
class QLineEdit;
class QTextEdit;
class QToolButton;

// The formatting toolbar over the body editor, in three groups: undo, redo,
// bold, italic, underline, strike-through, clear formatting; numbered and
// bulleted lists; link.
class ComposeToolbar : public QWidget
{
    Q_OBJECT
public:
    ComposeToolbar(QTextEdit *editor, QWidget *parent = nullptr);

    // The buttons, left to right (the screen's Tab order goes through them).
    QList<QWidget *> buttons() const { return m_buttons; }

    void toggleBold();
    void toggleItalic();
    void toggleUnderline();
    void toggleStrike();
    void clearFormatting();
    // A list of that style for the blocks of the selection, or none when
    // they already are in one.
    void toggleList(bool numbered);
    // Asks for the web address of a link over the selection.
    void askLink();
    void applyLink(QTextCursor at, const QString &href);

private:
    QToolButton *button(const QString &name, int glyph, const QString &tip, bool checkable = false);
    void followFormat();

    QTextEdit *m_editor;
    QToolButton *m_undo = nullptr;
    QToolButton *m_redo = nullptr;
    QToolButton *m_bold = nullptr;
    QToolButton *m_italic = nullptr;
    QToolButton *m_underline = nullptr;
    QToolButton *m_strike = nullptr;
    QList<QWidget *> m_buttons;
};

// Asks for a link's web address; only http, https and mailto are taken.
class LinkDialog : public QDialog
{
    Q_OBJECT
public:
    LinkDialog(const QString &start, QWidget *parent = nullptr);
    QString address() const { return m_address; }

private:
    void apply();

    QLineEdit *m_field;
    QLabel *m_error;
    QString m_address;
};
