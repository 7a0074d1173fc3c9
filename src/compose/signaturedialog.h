#pragma once

#include "records.h"

#include <QDialog>
#include <QPointer>

class MailStore;
class QLabel;
class QPlainTextEdit;
class QPushButton;

// Edits the plain-text signature of one mailbox and saves it on the service.
// Opens window-modal over its parent and deletes itself when closed.
class SignatureDialog : public QDialog
{
    Q_OBJECT
public:
    // What the field takes. The service keeps up to 10,000 characters, so a
    // longer signature written elsewhere is shown whole and can only shrink.
    static constexpr qsizetype kMaxChars = 2000;

    SignatureDialog(MailStore *store, Record mailbox, QWidget *parent = nullptr);

    QString text() const;
    bool isSaving() const { return m_saving; }
    QString errorText() const;

public Q_SLOTS:
    void save();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void finishSave(const QString &failure);
    void setSaving(bool saving);
    void keepWithinLimit(int position, int removed, int added);
    void applyTrim();
    void updateCounter();
    void fitFieldHeight();

    QPointer<MailStore> m_store;
    Record m_mailbox;
    QPlainTextEdit *m_field = nullptr;
    QLabel *m_counter = nullptr;
    QLabel *m_error = nullptr;
    QPushButton *m_cancel = nullptr;
    QPushButton *m_save = nullptr;
    bool m_saving = false;
    bool m_trimming = false;
    int m_trimFrom = 0; // characters to drop once the edit has finished
    int m_trimTo = 0;
};
