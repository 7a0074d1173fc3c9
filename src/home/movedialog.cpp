/*
 * Shows one of three stacked pages: a ring while the folders load, a text for a failure or an
 * empty account, or the folder list. The constructor starts the request, and its result arrives
 * through showFolders() or showFailure() unless the dialog is gone by then. A chosen folder and a
 * needed reconnection both close the dialog first and then go out as a signal; m_closing lets just
 * one of them go ahead.
 */
#include "movedialog.h"

#include "errors.h"
#include "glyphs.h"
#include "homewidgets.h"
#include "plaintext.h"
#include "progressring.h"
#include "textscale.h"
#include "theme.h"
#include "messageactions.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QStackedLayout>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Cancel may delete the dialog while the request is under way; the guarded pointer is then null
// and the result is dropped.
QCoro::Task<void> loadFolders(QPointer<MoveDialog> dialog, MailStore *store, QJsonValue mailboxId)
{
    try {
        const RecordList folders = co_await MailboxApi::mailboxFolders(store, std::move(mailboxId));
        if (dialog)
            dialog->showFolders(folders);
    } catch (const ReconnectNeeded &needed) {
        // The mailbox passed along here is what makes the dialog close and ask for a reconnection;
        // the general catch below leaves it out, and the text stays on screen.
        if (dialog)
            dialog->showFailure(needed.message(), needed.mailbox());
    } catch (...) {
        if (dialog)
            dialog->showFailure(failureText(std::current_exception()));
    }
}

} // namespace

MoveDialog::MoveDialog(MailStore *store, QJsonValue mailboxId, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("moveDialog"));
    setWindowTitle(tr("Move to folder"));
    setWindowModality(Qt::WindowModal);
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedSize(textWidth(380, parent), 420);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 22, 0, 16);
    column->setSpacing(0);
    auto *title = new QLabel(tr("Move to folder"), this);
    title->setFont(homeFont(19, QFont::DemiBold));
    title->setContentsMargins(24, 0, 24, 12);
    column->addWidget(title);

    auto *body = new QWidget(this);
    m_pages = new QStackedLayout(body);
    auto *waiting = new QWidget(body);
    auto *waitingLayout = new QHBoxLayout(waiting);
    m_ring = new ProgressRing(28, waiting);
    m_ring->setObjectName(QStringLiteral("moveRing"));
    waitingLayout->addWidget(m_ring, 0, Qt::AlignCenter);
    m_pages->addWidget(waiting);

    m_message = plainLabel(QString(), body);
    m_message->setObjectName(QStringLiteral("moveMessage"));
    m_message->setAlignment(Qt::AlignCenter);
    m_message->setWordWrap(true);
    m_message->setContentsMargins(24, 0, 24, 0);
    m_message->setProperty("tone", QStringLiteral("sub"));
    m_pages->addWidget(m_message);

    m_list = new QListWidget(body);
    m_list->setObjectName(QStringLiteral("moveFolders"));
    m_list->setAccessibleName(tr("Folders"));
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setIconSize(QSize(20, 20));
    m_list->setUniformItemSizes(true);
    m_list->setFont(homeFont(14));
    m_list->setStyleSheet(QStringLiteral("QListWidget#moveFolders { background: transparent; }"));
    m_list->setCursor(Qt::PointingHandCursor);
    // Where a single click also activates an item, both signals arrive for one click. choose()
    // ignores the second because m_closing is set by then.
    connect(m_list, &QListWidget::itemClicked, this, [this](QListWidgetItem *item) { choose(m_list->row(item)); });
    connect(m_list, &QListWidget::itemActivated, this, [this](QListWidgetItem *item) { choose(m_list->row(item)); });
    auto *listPage = new QWidget(body);
    auto *listLayout = new QVBoxLayout(listPage);
    listLayout->setContentsMargins(12, 0, 12, 0);
    listLayout->addWidget(m_list);
    m_pages->addWidget(listPage);
    column->addWidget(body, 1);

    column->addSpacing(12);
    auto *buttons = new QHBoxLayout;
    buttons->setContentsMargins(24, 0, 24, 0);
    buttons->addStretch(1);
    auto *cancel = new QPushButton(tr("Cancel"), this);
    cancel->setObjectName(QStringLiteral("moveCancel"));
    cancel->setProperty("kind", QStringLiteral("text"));
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    buttons->addWidget(cancel);
    column->addLayout(buttons);

    // Started last, since the task runs at once up to its first wait: a failure before that calls
    // showFailure() from here, which needs the pages and the label.
    loadFolders(QPointer<MoveDialog>(this), store, std::move(mailboxId));
}

// Rows are added in the order of m_folders, and choose() uses the row number as an index into it,
// so the list must not be sorted or filtered. Rows are appended without clearing, which fits one
// call per dialog.
void MoveDialog::showFolders(const RecordList &folders)
{
    m_folders = folders;
    if (folders.isEmpty()) {
        setPlainText(m_message, tr("This account has no folders."));
        m_pages->setCurrentWidget(m_message);
        return;
    }
    const QIcon icon = glyphIcon(Glyph::Folder, sub());
    for (const Record &folder : folders) {
        // Item views show their text as it is: no markup is guessed.
        auto *item = new QListWidgetItem(icon, folder.text(u"name"), m_list);
        item->setToolTip(plainToolTip(folder.text(u"name")));
        item->setSizeHint(QSize(0, textSized(40)));
    }
    // The stack holds the padded page around the list, not the list itself, hence the parent.
    m_pages->setCurrentWidget(m_list->parentWidget());
    // The arrows pick a folder at once, Return moves the message there.
    m_list->setCurrentRow(0);
    m_list->setFocus(Qt::OtherFocusReason);
}

void MoveDialog::showFailure(const QString &text, std::optional<Record> reconnect)
{
    setPlainText(m_message, text);
    m_pages->setCurrentWidget(m_message);
    // It is paintEvent() that acts on m_reconnect, so update() asks for a paint after the value is
    // set.
    m_reconnect = std::move(reconnect);
    update();
}

void MoveDialog::paintEvent(QPaintEvent *event)
{
    QDialog::paintEvent(event);
    if (m_reconnect && !m_closing) {
        // Set now rather than in the timer, so that further paints before it fires do not queue a
        // second closing. The zero timer lets this paint finish first, as closing the dialog while
        // it is being drawn would pull it away too early.
        m_closing = true;
        QTimer::singleShot(0, this, [this] {
            const Record mailbox = *m_reconnect;
            reject();
            Q_EMIT reconnectNeeded(mailbox);
        });
    }
}

void MoveDialog::choose(int row)
{
    if (row < 0 || row >= m_folders.size() || m_closing)
        return;
    // accept() closes the dialog, but the deletion waits for the event loop, so the signal can
    // still be sent afterwards. The receiver then runs with this modal window out of the way.
    m_closing = true;
    const Record folder = m_folders.at(row);
    accept();
    Q_EMIT folderChosen(folder);
}
