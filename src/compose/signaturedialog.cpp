#include "signaturedialog.h"

#include "errors.h"
#include "homewidgets.h"
#include "mailstore.h"
#include "plaintext.h"
#include "signature.h"
#include "textscale.h"
#include "views/emptylist.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMimeData>
#include <QPlainTextDocumentLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QTextBlock>
#include <QTextCursor>
#include <QVBoxLayout>

#include <QCoro/QCoroTask>

#include <functional>

namespace {

constexpr int kMinLines = 4;
constexpr int kMaxLines = 8;
constexpr int kWidth = 480;

QString saveFailedText()
{
    return QCoreApplication::translate("SignatureDialog", "Could not save. Try again.");
}

// A free function: the dialog may be closed (and deleted) while the service answers.
QCoro::Task<void> saveInBackground(QPointer<SignatureDialog> dialog, MailStore *store, Record mailbox, QString text,
                                   std::function<void(const QString &)> done)
{
    QString failure;
    try {
        co_await Signatures::saveSignature(store, std::move(mailbox), std::move(text));
    } catch (const AccountError &refused) {
        failure = refused.message();
    } catch (...) {
        failure = saveFailedText();
    }
    if (dialog)
        done(failure);
}

// The field takes no more than the limit: typing stops there and a paste or
// drop keeps its beginning. (A longer signature written elsewhere is shown
// whole; it can only shrink.)
class LimitedField : public QPlainTextEdit
{
public:
    explicit LimitedField(QWidget *parent)
        : QPlainTextEdit(parent)
    {
    }

protected:
    void keyPressEvent(QKeyEvent *event) override
    {
        const QString typed = event->text();
        const bool inserts = !typed.isEmpty() && (typed.front().isPrint() || typed.front() == u'\r')
            && !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
        if (inserts && room() < typed.size()) {
            event->accept();
            return;
        }
        QPlainTextEdit::keyPressEvent(event);
    }

    void insertFromMimeData(const QMimeData *source) override
    {
        if (!source->hasText())
            return;
        QString text = source->text();
        const qsizetype left = std::max<qsizetype>(room(), 0);
        if (text.size() > left) {
            qsizetype keep = left;
            // Never half a character outside the basic plane.
            if (keep > 0 && text[keep - 1].isHighSurrogate())
                --keep;
            text.truncate(keep);
        }
        if (!text.isEmpty() || textCursor().hasSelection())
            insertPlainText(text);
    }

private:
    // What may still be added, counting the selection that the input replaces.
    qsizetype room() const
    {
        const QTextCursor cursor = textCursor();
        return SignatureDialog::kMaxChars - (document()->characterCount() - 1)
            + (cursor.selectionEnd() - cursor.selectionStart());
    }
};

} // namespace

SignatureDialog::SignatureDialog(MailStore *store, Record mailbox, QWidget *parent)
    : QDialog(parent)
    , m_store(store)
    , m_mailbox(std::move(mailbox))
{
    setObjectName(QStringLiteral("signatureDialog"));
    const QString title = tr("Signature for %1").arg(m_mailbox.text(u"address"));
    setWindowTitle(title);
    setWindowModality(Qt::WindowModal);
    setAttribute(Qt::WA_DeleteOnClose);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(24, 22, 24, 18);
    column->setSpacing(0);

    // Addresses have no spaces to wrap at, so a long one is cut with an ellipsis.
    auto *heading = new ElidedLabel(this);
    heading->setObjectName(QStringLiteral("signatureTitle"));
    heading->setFont(homeFont(18, QFont::Bold));
    heading->setText(title);
    setPlainToolTip(heading, title);
    column->addWidget(heading);
    column->addSpacing(6);

    auto *note = plainLabel(tr("Added under new messages and replies you send from this account."), this);
    note->setObjectName(QStringLiteral("signatureNote"));
    note->setWordWrap(true);
    note->setProperty("tone", QStringLiteral("sub"));
    column->addWidget(note);
    column->addSpacing(14);

    m_field = new LimitedField(this);
    m_field->setObjectName(QStringLiteral("signatureField"));
    m_field->setAccessibleName(tr("Signature"));
    m_field->setAccessibleDescription(note->text());
    m_field->setPlaceholderText(tr("Name\nCompany · phone"));
    m_field->setTabChangesFocus(true);
    m_field->document()->setDocumentMargin(8);
    m_field->setPlainText(m_mailbox.text(u"signature"));
    m_field->moveCursor(QTextCursor::End);
    column->addWidget(m_field);
    column->addSpacing(4);

    m_counter = new QLabel(this);
    m_counter->setObjectName(QStringLiteral("signatureCounter"));
    m_counter->setTextFormat(Qt::PlainText);
    m_counter->setFont(homeFont(12));
    m_counter->setAlignment(Qt::AlignRight);
    column->addWidget(m_counter);

    m_error = errorLabel(QStringLiteral("signatureError"), this);
    column->addWidget(m_error);
    column->addSpacing(18);

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    buttons->addStretch(1);
    m_cancel = new QPushButton(tr("Cancel"), this);
    m_cancel->setObjectName(QStringLiteral("cancelButton"));
    m_cancel->setProperty("kind", QStringLiteral("text"));
    m_save = new QPushButton(tr("Save"), this);
    m_save->setObjectName(QStringLiteral("saveButton"));
    m_save->setProperty("kind", QStringLiteral("filled"));
    // The field takes Return for new lines; Save is clicked or reached by Tab.
    m_save->setAutoDefault(false);
    m_cancel->setAutoDefault(false);
    // As wide as "Saving…" from the start, so the buttons never move.
    m_save->ensurePolished();
    m_save->setText(tr("Saving…"));
    m_save->setMinimumWidth(m_save->sizeHint().width());
    m_save->setText(tr("Save"));
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_save);
    column->addLayout(buttons);

    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_save, &QPushButton::clicked, this, &SignatureDialog::save);
    connect(m_field->document(), &QTextDocument::contentsChange, this, &SignatureDialog::keepWithinLimit);
    connect(m_field, &QPlainTextEdit::textChanged, this, [this] {
        applyTrim();
        updateCounter();
        fitFieldHeight();
    });
    updateCounter();
    fitFieldHeight();
    setFixedWidth(textWidth(kWidth, parent));
}

QString SignatureDialog::text() const
{
    return m_field->toPlainText();
}

QString SignatureDialog::errorText() const
{
    return m_error->text();
}

void SignatureDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    m_field->setFocus(Qt::OtherFocusReason);
}

void SignatureDialog::save()
{
    if (m_saving || !m_store)
        return;
    setSaving(true);
    m_error->clear();
    m_error->hide();
    QPointer<SignatureDialog> self(this);
    auto running = saveInBackground(self, m_store, m_mailbox, text(), [self](const QString &failure) {
        if (self)
            self->finishSave(failure);
    });
    Q_UNUSED(running);
}

void SignatureDialog::finishSave(const QString &failure)
{
    if (failure.isEmpty()) {
        accept();
        return;
    }
    setSaving(false);
    setPlainText(m_error, failure);
    m_error->show();
    adjustSize();
}

void SignatureDialog::setSaving(bool saving)
{
    m_saving = saving;
    m_cancel->setEnabled(!saving);
    m_save->setEnabled(!saving);
    m_save->setText(saving ? tr("Saving…") : tr("Save"));
    // What is typed while the request is out would not be saved.
    m_field->setReadOnly(saving);
}

// Whatever else puts text in (an input method) and goes past the limit loses
// what goes beyond it, from the end of what was just put in, so text already
// there is never cut. The document is only read here: it is changed once the
// edit has finished (textChanged).
void SignatureDialog::keepWithinLimit(int position, int, int added)
{
    if (m_trimming || added <= 0)
        return;
    const QTextDocument *document = m_field->document();
    const qsizetype length = document->characterCount() - 1;
    if (length <= kMaxChars)
        return;
    qsizetype cut = std::min<qsizetype>(length - kMaxChars, added);
    const qsizetype end = position + added;
    // Never split a surrogate pair.
    if (cut < added && document->characterAt(int(end - cut)).isLowSurrogate())
        ++cut;
    m_trimFrom = int(end - cut);
    m_trimTo = int(end);
}

void SignatureDialog::applyTrim()
{
    if (m_trimTo <= m_trimFrom)
        return;
    m_trimming = true;
    QTextCursor cursor(m_field->document());
    cursor.joinPreviousEditBlock(); // one undo step with the edit it trims
    cursor.setPosition(m_trimFrom);
    cursor.setPosition(m_trimTo, QTextCursor::KeepAnchor);
    m_trimFrom = m_trimTo = 0;
    cursor.removeSelectedText();
    cursor.endEditBlock();
    m_trimming = false;
}

void SignatureDialog::updateCounter()
{
    const qsizetype length = m_field->document()->characterCount() - 1;
    m_counter->setText(QStringLiteral("%1/%2").arg(length).arg(kMaxChars));
    // Only a longer signature written elsewhere can stand over the limit.
    m_counter->setProperty("tone", length > kMaxChars ? QStringLiteral("error") : QStringLiteral("faint"));
    m_counter->style()->unpolish(m_counter);
    m_counter->style()->polish(m_counter);
}

// Four lines at first, growing with the text up to eight, then scrolling.
void SignatureDialog::fitFieldHeight()
{
    const int lines = std::clamp(int(m_field->document()->documentLayout()->documentSize().height()), kMinLines, kMaxLines);
    const int height = lines * m_field->fontMetrics().lineSpacing() + int(2 * m_field->document()->documentMargin()) + 4;
    if (m_field->height() == height && m_field->minimumHeight() == height)
        return;
    m_field->setFixedHeight(height);
    if (isVisible())
        adjustSize();
}
