#pragma once

#include "autosave.h"
#include "mailstore.h"
#include "records.h"

#include <QDialog>
#include <QJsonObject>
#include <QPointer>
#include <QTimer>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>

class AddressInput;
class ComposeEditor;
class ComposeToolbar;
class DraftSaver;
class ProgressRing;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class QWidget;
struct DraftContent;
struct ReturnedMail;

// The modal screen in which the user writes a new message, a reply or a
// forward, or continues a draft. It saves the draft on the device while the
// user types (800 ms after the last change, and on leaving the foreground),
// keeps the From mailbox's signature in the body, and sends now or later.
class Compose : public QDialog
{
    Q_OBJECT
public:
    // Opens the screen over `parent`'s window, which is dimmed while it is open.
    static Compose *open(QWidget *parent, MailStore *store, std::optional<Record> draft = std::nullopt,
                         QJsonObject preset = {});
    // The screen again for a message taken back by Undo or returned by a
    // failed send: its text, its files, its title, and the failure's text.
    static Compose *reopen(QWidget *parent, MailStore *store, const ReturnedMail &mail, const QString &title);
    Compose(QWidget *parent, MailStore *store, std::optional<Record> draft, QJsonObject preset);
    ~Compose() override;

    // At most 820 × 640, and 32 px from the window's edges in a window at
    // least 720 px wide.
    static QSize sizeFor(const QSize &window);

    // --- what the screen shows --------------------------------------------
    QString title() const { return m_title; }
    QString statusText() const { return m_status; }
    QString errorText() const { return m_error; }
    bool isSending() const { return m_sending; }
    bool isAttaching() const { return m_attaching; }
    bool hasUnsavedChanges() const { return m_autoSave.unsaved(); }
    int editCount() const { return m_autoSave.edits(); }
    std::optional<QString> fromMailbox() const { return m_from; }
    std::optional<Record> currentDraft() const;
    const QList<MailStore::Attachment> &attachments() const { return m_attachments; }
    bool isSaveTimerActive() const { return m_saveTimer.isActive(); }
    // The schedule of the draft that was opened, in local time.
    std::optional<QDateTime> scheduledAt() const;
    QString snapshot() const;
    QString headSnapshot() const;
    QString plainBody() const;
    QString htmlBody() const;
    ComposeEditor *editor() const { return m_editor; }

    // --- what the user does -------------------------------------------------
    // Send now (no time) or schedule.
    QCoro::Task<void> send(std::optional<QDateTime> at = std::nullopt);
    QCoro::Task<void> sendLater();
    // True when the save succeeded.
    QCoro::Task<bool> persistDraft(bool upload = true);
    // Saves when needed, then closes; stays open with the error when the save failed.
    QCoro::Task<void> closeScreen();
    // "Save draft and close": closes only when the save succeeded.
    QCoro::Task<void> saveAndClose();
    void swapSignature(const QString &mailboxId);
    QCoro::Task<void> attach();
    void removeAttachment(int index);
    void changed();
    // The program is quitting: what was typed is saved on the device at least.
    // True when nothing is left unsaved.
    QCoro::Task<bool> saveBeforeQuit();
    // Leaving the foreground with unsaved changes saves on the device only.
    void applicationStateChanged(Qt::ApplicationState state);

    // The file picker: the chosen paths, none when cancelled; it throws when
    // it fails. Tests put their own in place.
    using FilePicker = std::function<std::optional<QStringList>(QWidget *parent)>;
    static void setFilePicker(FilePicker picker);

Q_SIGNALS:
    // Any state shown by the screen changed (status, error, sending…).
    void stateChanged();

protected:
    void reject() override;
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void build();
    QWidget *buildTitleBar();
    QWidget *buildFields();
    QWidget *addressRow(const QString &label, QWidget *field, QWidget *trailing = nullptr);
    void fillFromChooser();
    void startingDocument();
    void refreshState();
    void refreshAttachments();
    void setError(const QString &text);
    void setStatus(const QString &text);
    void showRow(bool cc);
    void fromChosen(int index);
    void finish(int result);
    // Send now with the undo delay: the screen closes at once and the outbox
    // sends when the delay ends.
    void sendWithUndo(int seconds);
    DraftContent capture() const;

    QPointer<MailStore> m_store;
    std::optional<Record> m_draft;
    QJsonObject m_preset;
    std::shared_ptr<DraftSaver> m_saver;
    AutoSave m_autoSave{QString()};
    // The opening content's fields without the bodies, and its body length:
    // an edit that changes either needs no full snapshot to tell it apart.
    QString m_openingHead;
    qsizetype m_openingBodyLength = 0;
    QTimer m_saveTimer;
    std::optional<QString> m_from;
    std::optional<qint64> m_replyTo;
    QList<MailStore::Attachment> m_attachments;
    QString m_signatureBlock;
    QString m_title;
    QString m_status;
    QString m_error;
    bool m_sending = false;
    bool m_attaching = false;
    bool m_closing = false;
    bool m_leaving = false; // the dialog is really closing now
    bool m_quiet = true;    // edits made by the screen itself, not the user
    bool m_focused = false;
    bool m_toldAlreadySent = false; // the user heard that this message went out already

    QLabel *m_titleLabel = nullptr;
    QLabel *m_statusLabel = nullptr;
    QPushButton *m_send = nullptr;
    ProgressRing *m_sendRing = nullptr;
    QToolButton *m_sendLater = nullptr;
    QToolButton *m_attach = nullptr;
    ProgressRing *m_attachRing = nullptr;
    QToolButton *m_saveClose = nullptr;
    QToolButton *m_close = nullptr;
    QComboBox *m_fromChooser = nullptr;
    QFrame *m_scheduleNotice = nullptr;
    AddressInput *m_to = nullptr;
    AddressInput *m_cc = nullptr;
    AddressInput *m_bcc = nullptr;
    QWidget *m_ccRow = nullptr;
    QWidget *m_bccRow = nullptr;
    QPushButton *m_showCc = nullptr;
    QPushButton *m_showBcc = nullptr;
    QLineEdit *m_subject = nullptr;
    QWidget *m_chips = nullptr;
    ComposeToolbar *m_toolbar = nullptr;
    ComposeEditor *m_editor = nullptr;
    QLabel *m_errorStrip = nullptr;
    QPointer<QWidget> m_dimmer;
};
