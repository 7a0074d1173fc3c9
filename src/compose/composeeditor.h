#pragma once

#include <QTextEdit>

// The body editor. Whatever is pasted or dropped goes through the body's
// HTML reader (readBodyHtml) and keeps only the attributes a body can carry
// (bold, italic, underline, strike-through, links, lists): no pictures, no
// fonts, sizes or colours, and nothing a pasted page names is ever loaded.
class ComposeEditor : public QTextEdit
{
    Q_OBJECT
public:
    explicit ComposeEditor(QWidget *parent = nullptr);

    // The format a link gets in the editor (its anchor, and the link look).
    static QTextCharFormat linkFormat(const QString &href);

protected:
    bool canInsertFromMimeData(const QMimeData *source) const override;
    void insertFromMimeData(const QMimeData *source) override;
    QMimeData *createMimeDataFromSelection() const override;
};
