#pragma once

#include "attachmentbar.h"
#include "readertools.h"
#include "records.h"

#include <QPointer>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

class AttachmentBar;
class ConversationView;
class MailStore;
class MessageBody;
class PicturesBanner;
class ProgressRing;
class QHBoxLayout;
class QLabel;
class QStackedLayout;
class QVBoxLayout;
class ReaderHeader;
class SummaryPanel;
class TranslationBar;

// The reading pane, and the whole of a message window: the selected
// message's toolbar, the account banner, the header, its attachments and
// conversation, and the body. It keeps no state of its own and follows the
// store; on each change it touches only the parts whose content changed.
class Reader : public QWidget
{
    Q_OBJECT
public:
    using ActionHandler = std::function<void(const QString &)>;
    using AddressHandler = std::function<void(const QString &)>;

    struct Handlers
    {
        ActionHandler action;          // "archive", "reply", "reconnect", …
        std::function<void()> back;    // only in the narrow layout of the main window
        AddressHandler findMail;       // only in the main window
        AddressHandler write;          // opens a new message to an address
    };

    Reader(MailStore *store, Handlers handlers, bool inWindow, QWidget *parent = nullptr);

    // The narrow layout shows a Back button; the others do not.
    void setBackHandler(std::function<void()> back);
    // A new message to the address, from the person menu or a mailto: link.
    void onRespondTo(const QString &address);
    void rebuild();

    // For tests: how attachments are opened outside the app.
    void setUrlOpener(AttachmentBar::UrlOpener opener) { m_opener = std::move(opener); }

    bool showsEmptyState() const;
    const ReaderToolbar &toolbar() const { return m_toolbar; }
    ReaderHeader *header() const { return m_header; }
    MessageBody *body() const { return m_body; }
    SummaryPanel *summaryPanel() const { return m_summary; }
    AttachmentBar *attachmentBar() const { return m_attachments; }
    ConversationView *conversation() const { return m_conversation; }
    QWidget *banner() const { return m_banner; }
    PicturesBanner *picturesBanner() const { return m_pictures; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void buildEmptyState();
    void buildPage();
    void updateToolbar(const Record &message, int width, bool colourChoice);
    void updateBanner(const Record &message);
    void runTool(Tool tool);
    QCoro::Task<void> allowSender(QString address);
    int windowWidth() const;

    QPointer<MailStore> m_store;
    Handlers m_handlers;
    bool m_inWindow;
    AttachmentBar::UrlOpener m_opener;
    QPointer<QWidget> m_watchedWindow;

    QStackedLayout *m_stack = nullptr;
    QWidget *m_empty = nullptr;
    QWidget *m_page = nullptr;
    QWidget *m_tools = nullptr;
    QHBoxLayout *m_toolRow = nullptr;
    ProgressRing *m_ring = nullptr;
    QWidget *m_banner = nullptr;
    QLabel *m_bannerText = nullptr;
    QVBoxLayout *m_card = nullptr;
    ReaderHeader *m_header = nullptr;
    AttachmentBar *m_attachments = nullptr;
    ConversationView *m_conversation = nullptr;
    MessageBody *m_body = nullptr;
    SummaryPanel *m_summary = nullptr;
    TranslationBar *m_translation = nullptr;
    PicturesBanner *m_pictures = nullptr;

    ReaderToolbar m_toolbar;
    QString m_toolKey;
    std::optional<qint64> m_shownId; // the message the id-bound parts belong to
};
