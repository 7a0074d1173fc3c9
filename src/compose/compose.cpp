// The compose screen's behaviour: opening, change tracking, saving, closing,
// sending and attaching. Its widgets are built in composeview.cpp.
#include "compose.h"

#include "addresses.h"
#include "addressinput.h"
#include "attaching.h"
#include "composebody.h"
#include "composeeditor.h"
#include "drafts.h"
#include "draftsaver.h"
#include "isotime.h"
#include "outbox.h"
#include "preferences.h"
#include "signature.h"
#include "syncmerge.h"
#include "undosend.h"
#include "views/laterpicker.h"
#include "listtime.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QTextCursor>
#include <QTextDocument>

namespace {

QString saveFailedText()
{
    return QCoreApplication::translate("Compose", "Could not save this draft on this device. Try again.");
}
QString needsRecipientText()
{
    return QCoreApplication::translate("Compose", "Add a recipient and a message.");
}
QString attachFailedText()
{
    return QCoreApplication::translate("Compose", "Could not attach that file.");
}
// How long Send waits for the preferences (and so the undo delay) to come.
constexpr std::chrono::milliseconds kPreferencesBound{2000};

// A preset's or draft's value as text: texts as they are, whole numbers
// without a decimal point, anything else empty.
QString valueText(const QJsonValue &value)
{
    if (value.isString())
        return value.toString();
    if (const std::optional<qint64> number = jsonInteger(value))
        return QString::number(*number);
    return {};
}

Compose::FilePicker &filePicker()
{
    static Compose::FilePicker picker = [](QWidget *parent) -> std::optional<QStringList> {
        const QStringList paths =
            QFileDialog::getOpenFileNames(parent, QCoreApplication::translate("Compose", "Attach files"));
        if (paths.isEmpty())
            return std::nullopt;
        return paths;
    };
    return picker;
}

// Why a message cannot go as it stands; empty when it can. A recipient that
// is not an address is named, cut short enough for the error line.
QString sendRefusal(const QString &to, const QString &cc, const QString &bcc, const QString &plainBody)
{
    if (to.trimmed().isEmpty() || plainBody.trimmed().isEmpty())
        return needsRecipientText();
    const QString wrong = firstNonAddress({to, cc, bcc});
    if (wrong.isEmpty())
        return {};
    qsizetype shown = qMin(wrong.size(), qsizetype(60));
    if (shown < wrong.size() && wrong[shown - 1].isHighSurrogate())
        --shown;
    return QCoreApplication::translate("Compose", "“%1” is not an email address.")
        .arg(wrong.left(shown) + (shown < wrong.size() ? QStringLiteral("…") : QString()));
}

} // namespace

void Compose::setFilePicker(FilePicker picker)
{
    filePicker() = std::move(picker);
}

Compose::Compose(QWidget *parent, MailStore *store, std::optional<Record> draft, QJsonObject preset)
    : QDialog(parent)
    , m_store(store)
    , m_draft(std::move(draft))
    , m_preset(std::move(preset))
{
    const QJsonObject start = m_draft ? m_draft->json() : m_preset;
    m_replyTo = jsonInteger(start.value(u"reply_to_id"));
    const QString wanted = valueText(start.value(u"mailbox_id"));
    if (!wanted.isEmpty() && SyncMerge::indexOfIdText(store->mailboxes, wanted) >= 0)
        m_from = wanted;
    else if (!store->mailboxes.isEmpty())
        m_from = store->mailboxes.first().idText();
    const QString title = m_preset.value(u"title").toString();
    m_title = !title.isEmpty() ? title : m_draft ? tr("Draft") : tr("New message");

    build();
    m_to->setText(valueText(start.value(u"recipient")));
    m_cc->setText(valueText(start.value(u"cc")));
    m_bcc->setText(valueText(start.value(u"bcc")));
    m_subject->setText(valueText(start.value(u"subject")));
    m_ccRow->setVisible(!m_cc->text().isEmpty());
    m_bccRow->setVisible(!m_bcc->text().isEmpty());
    startingDocument();
    if (m_draft)
        m_status = tr("Draft");
    m_autoSave = AutoSave(snapshot());
    m_openingHead = headSnapshot();
    m_openingBodyLength = plainBodyLength(*m_editor->document());
    m_saver = std::make_shared<DraftSaver>(store, m_draft);

    m_saveTimer.setSingleShot(true);
    m_saveTimer.setInterval(AutoSave::kDelayMs);
    connect(&m_saveTimer, &QTimer::timeout, this, [this] { persistDraft(true); });
    for (QLineEdit *field : {static_cast<QLineEdit *>(m_to), static_cast<QLineEdit *>(m_cc),
                             static_cast<QLineEdit *>(m_bcc), m_subject})
        connect(field, &QLineEdit::textChanged, this, &Compose::changed);
    connect(m_editor->document(), &QTextDocument::contentsChanged, this, &Compose::changed);
    connect(qApp, &QGuiApplication::applicationStateChanged, this, &Compose::applicationStateChanged);
    m_quiet = false;
    refreshState();
}

Compose::~Compose()
{
    m_saveTimer.stop();
    // Gone with its window, unclosed: what was typed since the last save is
    // saved on the device (a message window's store hands it on at once).
    if (m_autoSave.unsaved() && !m_sending && !m_leaving && m_store)
        m_saver->save(capture(), false);
    if (m_dimmer)
        m_dimmer->deleteLater();
}

void Compose::startingDocument()
{
    QTextDocument &document = *m_editor->document();
    const QJsonObject start = m_draft ? m_draft->json() : m_preset;
    const QString body = valueText(start.value(u"body"));
    const QString html = m_draft ? m_draft->text(u"html") : QString();
    if (!html.isEmpty()) {
        // A draft whose HTML cannot be read shows its plain body.
        importDraftHtml(document, html, body);
    } else if (m_draft) {
        setPlainBody(document, body);
    } else {
        // Only a new message gets a signature added; a draft's body is shown as it was saved. The
        // block is remembered so that swapSignature() can find it when the mailbox changes.
        const QString signature = m_from ? Signatures::signatureFor(*m_store, *m_from) : QString();
        m_signatureBlock = signatureBlock(signature);
        setPlainBody(document, withSignature(body, signature));
    }
    // Without this, undo could take away the starting text itself.
    document.clearUndoRedoStacks();
    document.setModified(false);
    // The user's own text goes above the signature and any quote.
    m_editor->moveCursor(QTextCursor::Start);
}

std::optional<Record> Compose::currentDraft() const
{
    return m_saver->draft();
}

std::optional<QDateTime> Compose::scheduledAt() const
{
    // Looks at the draft the screen was opened with, whereas currentDraft() asks the saver.
    if (!m_draft)
        return std::nullopt;
    const std::optional<QDateTime> at = parseTime(m_draft->text(u"send_at"));
    if (!at)
        return std::nullopt;
    return at->toLocalTime();
}

QString Compose::plainBody() const
{
    return ::plainBody(*m_editor->document());
}

QString Compose::htmlBody() const
{
    return ::htmlBody(*m_editor->document());
}

QString Compose::snapshot() const
{
    return ComposeContent{m_from.value_or(QString()), m_to->text(),  m_cc->text(), m_bcc->text(),
                          m_subject->text(),          plainBody(),   htmlBody()}
            .snapshot();
}

QString Compose::headSnapshot() const
{
    // The same form as snapshot() with both bodies left empty, so it costs no pass over the
    // document.
    return ComposeContent{m_from.value_or(QString()), m_to->text(), m_cc->text(), m_bcc->text(), m_subject->text(),
                          {}, {}}
            .snapshot();
}

DraftContent Compose::capture() const
{
    // Recipients are trimmed for saving, while snapshot() takes them as typed. A space typed after
    // an address thus counts as a change even though the saved recipient stays the same.
    return DraftContent{m_from,           m_to->text().trimmed(), m_cc->text().trimmed(), m_bcc->text().trimmed(),
                        m_subject->text(), plainBody(),           htmlBody(),             m_replyTo};
}

void Compose::changed()
{
    if (m_quiet)
        return;
    // A keystroke above a long quote must not cost a pass over the quote.
    const bool couldBeOpening = plainBodyLength(*m_editor->document()) == m_openingBodyLength
        && headSnapshot() == m_openingHead;
    // The full snapshot is built only when body length and head fields both match the opening.
    // With 500 characters at opening, one more makes 501 and goes straight to changedAway(). A
    // format change keeps the length, so it gets the full comparison, which includes the HTML.
    switch (couldBeOpening ? m_autoSave.changed(snapshot(), m_sending) : m_autoSave.changedAway(m_sending)) {
    case AutoSave::Timer::Keep:
        return;
    case AutoSave::Timer::Cancel:
        m_saveTimer.stop();
        break;
    case AutoSave::Timer::Restart:
        m_saveTimer.start();
        break;
    }
    Q_EMIT stateChanged();
}

QCoro::Task<bool> Compose::persistDraft(bool upload)
{
    m_saveTimer.stop();
    const int edits = m_autoSave.capture();
    const std::shared_ptr<DraftSaver> saver = m_saver;
    QPointer<Compose> self(this);
    const bool ok = co_await saver->save(capture(), upload);
    if (!self)
        co_return ok;
    if (ok) {
        m_autoSave.saved(edits);
        // While sending, the title keeps saying so.
        if (!m_sending)
            setStatus(tr("Draft saved at %1").arg(TimeText::clock(QDateTime::currentDateTime())));
    } else {
        setError(saveFailedText());
    }
    co_return ok;
}

QCoro::Task<void> Compose::closeScreen()
{
    if (m_sending || m_closing || m_leaving)
        co_return;
    // Keeps a second Escape or close click from starting another round while this one waits.
    m_closing = true;
    QPointer<Compose> self(this);
    const std::shared_ptr<DraftSaver> saver = m_saver;
    bool ok = false;
    // Without unsaved edits there is nothing new to write, but the saver is still waited for, and
    // its answer decides in the same way whether the screen may close.
    if (m_autoSave.unsaved())
        ok = co_await persistDraft(true);
    else
        ok = co_await saver->settled();
    if (!self)
        co_return;
    // Cleared on failure too, so the user can try to close again.
    m_closing = false;
    if (ok)
        finish(QDialog::Accepted);
}

QCoro::Task<void> Compose::saveAndClose()
{
    if (m_sending || m_leaving)
        co_return;
    QPointer<Compose> self(this);
    const bool ok = co_await persistDraft(true);
    // A send may have begun during the wait. It then closes the screen itself once it succeeds.
    if (self && ok && !m_sending)
        finish(QDialog::Accepted);
}

QCoro::Task<bool> Compose::saveBeforeQuit()
{
    m_saveTimer.stop();
    const std::shared_ptr<DraftSaver> saver = m_saver;
    // A send saved the draft before it started.
    if (m_autoSave.unsaved() && !m_sending)
        co_return co_await persistDraft(false);
    co_return co_await saver->settled();
}

void Compose::finish(int result)
{
    // Set before done(), because reject() and closeEvent() hold the dialog open until they see it.
    m_leaving = true;
    m_saveTimer.stop();
    done(result);
}

// Escape arrives here. The coroutine starts at once and runs on although its task is dropped, and
// the dialog stays open until finish() calls done().
void Compose::reject()
{
    if (m_leaving)
        QDialog::reject();
    else
        closeScreen();
}

void Compose::closeEvent(QCloseEvent *event)
{
    if (m_leaving) {
        QDialog::closeEvent(event);
        return;
    }
    // The window must stay until the save has ended, so this close is refused and finish() closes
    // it later.
    event->ignore();
    closeScreen();
}

// Saves at once when the application stops being active instead of waiting for the timer. It is
// the one save here that passes false for upload.
void Compose::applicationStateChanged(Qt::ApplicationState state)
{
    // A save while sending would race the send's own save of the same draft.
    if (state != Qt::ApplicationActive && m_autoSave.unsaved() && !m_sending && !m_leaving)
        persistDraft(false);
}

QCoro::Task<void> Compose::send(std::optional<QDateTime> at)
{
    if (m_sending || !m_from || m_leaving || !m_store)
        co_return;
    if (const QString refusal = sendRefusal(m_to->text(), m_cc->text(), m_bcc->text(), plainBody());
        !refusal.isEmpty()) {
        setError(refusal);
        co_return;
    }
    QPointer<Compose> self(this);
    // Right after the start the preferences may not have come: a user who
    // turned the undo delay off must not get the default one meanwhile.
    if (!at && !m_store->preferencesRead) {
        m_sending = true;
        m_status = tr("Sending…");
        refreshState();
        co_await Organizing::awaitPreferences(m_store, kPreferencesBound);
        if (!self)
            co_return;
        m_sending = false;
        m_status.clear();
        if (!m_store || m_leaving)
            co_return;
    }
    if (const int delay = at ? 0 : Outbox::delaySeconds(*m_store); delay > 0 && parentWidget()) {
        sendWithUndo(delay);
        co_return;
    }
    m_sending = true;
    m_saveTimer.stop();
    m_error.clear();
    m_status = at ? tr("Scheduling…") : tr("Sending…");
    refreshState();

    const bool saved = co_await persistDraft(true);
    if (!self)
        co_return;
    if (!saved || !m_store) {
        m_sending = false;
        m_status.clear();
        refreshState();
        co_return;
    }
    // A save found this message already sent (a send whose answer was lost
    // went out after all, or another device sent it) and kept the text as a
    // new draft: sending that unasked would deliver the message twice. The
    // user is told once; sending again sends the new draft.
    if (!m_toldAlreadySent && m_saver->draft() && copiedFromSentDraft(*m_store, m_saver->draft()->idText())) {
        m_toldAlreadySent = true;
        m_sending = false;
        m_status.clear();
        m_error = Outbox::alreadySentText();
        refreshState();
        co_return;
    }
    const std::optional<QString> failure =
            co_await m_store->send(*m_from, m_to->text().trimmed(), m_subject->text(), plainBody(), m_attachments,
                                   m_bcc->text().trimmed(), m_cc->text().trimmed(), htmlBody(), m_saver->draft(),
                                   m_replyTo, at);
    if (!self)
        co_return;
    m_sending = false;
    m_error = failure.value_or(QString());
    m_status = failure ? QString() : at ? tr("Scheduled") : tr("Sent");
    refreshState();
    if (!failure)
        finish(QDialog::Accepted);
}

void Compose::sendWithUndo(int seconds)
{
    // From here the outbox has the message; this screen saves nothing more.
    m_sending = true;
    m_saveTimer.stop();
    const quint64 entry = Outbox::of(m_store)->submit(
            m_saver, OutgoingMail{capture(), m_attachments, m_toldAlreadySent}, seconds, m_title);
    SendingNotice::start(parentWidget(), m_store, entry, m_title);
    finish(QDialog::Accepted);
}

Compose *Compose::reopen(QWidget *parent, MailStore *store, const ReturnedMail &mail, const QString &title)
{
    Compose *compose = open(parent, store, mail.startingDraft(), QJsonObject{{QStringLiteral("title"), title}});
    compose->m_attachments = mail.mail.attachments;
    compose->m_error = mail.error;
    compose->m_toldAlreadySent = mail.foundSent;
    compose->refreshAttachments();
    compose->refreshState();
    return compose;
}

QCoro::Task<void> Compose::sendLater()
{
    if (m_sending || !m_from || !m_attachments.isEmpty() || m_leaving)
        co_return;
    if (const QString refusal = sendRefusal(m_to->text(), m_cc->text(), m_bcc->text(), plainBody());
        !refusal.isEmpty()) {
        setError(refusal);
        co_return;
    }
    QPointer<Compose> self(this);
    const std::optional<QDateTime> when = co_await pickLater(this, tr("Send later"));
    if (!self || !when)
        co_return;
    co_await send(*when);
}

QCoro::Task<void> Compose::attach()
{
    if (m_sending || m_attaching)
        co_return;
    m_attaching = true;
    refreshState();
    QPointer<Compose> self(this);
    std::optional<QStringList> paths;
    bool failed = false;
    try {
        paths = filePicker()(this);
    } catch (...) {
        failed = true;
    }
    if (!self)
        co_return;
    if (failed) {
        m_error = attachFailedText();
    } else if (paths) {
        AttachResult result = attachFiles(m_attachments, pickedFiles(*paths));
        m_attachments.append(result.added);
        if (!result.error.isEmpty())
            m_error = result.error;
    }
    m_attaching = false;
    refreshAttachments();
    refreshState();
}

void Compose::removeAttachment(int index)
{
    if (m_sending || index < 0 || index >= m_attachments.size())
        return;
    m_attachments.removeAt(index);
    // A text about too many or too large files may no longer hold once one is gone.
    m_error.clear();
    refreshAttachments();
    refreshState();
}

void Compose::swapSignature(const QString &mailboxId)
{
    if (!m_store)
        return;
    const QString block = signatureBlock(Signatures::signatureFor(*m_store, mailboxId));
    const std::optional<SignatureEdit> edit =
            signatureSwap(m_editor->document()->toPlainText(), m_signatureBlock, block, m_draft.has_value());
    if (!edit)
        return;
    applySignatureEdit(*m_editor->document(), *edit);
    // Remembers what now stands in the text, because the next change of mailbox searches for
    // exactly this block.
    m_signatureBlock = edit->block;
}

void Compose::fromChosen(int index)
{
    // The chooser reports -1 when it has no current entry.
    if (index < 0)
        return;
    const QString id = m_fromChooser->itemData(index).toString();
    if (m_from == id)
        return;
    // The signature edit would otherwise report a change while m_from still names the old mailbox.
    // Muted, both are in place before the single call to changed() compares them.
    m_quiet = true;
    swapSignature(id);
    m_from = id;
    m_quiet = false;
    changed();
    refreshState();
}

void Compose::setError(const QString &text)
{
    m_error = text;
    refreshState();
}

void Compose::setStatus(const QString &text)
{
    m_status = text;
    refreshState();
}
