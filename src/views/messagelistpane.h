#pragma once

#include "records.h"

#include <QPointer>
#include <QWidget>

#include <optional>

class ElidedLabel;
class EmptyList;
class MailStore;
class MessageListModel;
class MessageListView;
class ProgressRing;
class QLabel;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;

// The middle column: the title and counts of the current view over its
// rows, or its empty, loading or error state. It changes nothing itself
// beyond the selection; everything else is asked for through signals that
// the home screen connects to the store's operations.
class MessageListPane : public QWidget
{
    Q_OBJECT
public:
    explicit MessageListPane(MailStore *store, QWidget *parent = nullptr);
    ~MessageListPane() override;

    MessageListModel *model() const { return m_model; }
    MessageListView *listView() const { return m_view; }

    // The narrow layout: the search field stands above the title. The pane
    // holds the field only while compact; it does not own or delete it.
    void setCompact(bool compact, QWidget *searchField = nullptr);
    bool isCompact() const { return m_compact; }

    // Back to the first row (the sidebar does this when a view is chosen).
    void scrollToTop();

    // A tap on a message selects it in the store before openRequested is
    // emitted (on by default). A home screen that opens messages through its
    // own operation, which selects as well, turns it off.
    void setChoosesOnOpen(bool on) { m_choosesOnOpen = on; }

    // The same as a tap on the row of that message at `timestamp` (ms).
    void tapMessage(const Record &message, qulonglong timestamp);

Q_SIGNALS:
    // One tap on a message, or Return on its row: open it in the reader.
    void openRequested(qint64 id);
    // The keyboard moved onto a message in the list: open it without
    // leaving the list (as the arrow keys of the home screen do).
    void stepRequested(qint64 id);
    // A second tap on the same message within 400 ms: open it in a window.
    void openInWindowRequested(const Record &message);
    void draftOpenRequested(const Record &draft);
    // "archive" or "delete" from the hover actions.
    void actionRequested(const Record &message, const QString &action);
    // The new read state: read when the message was an unread inbox message.
    void readStateRequested(const Record &message, bool isRead);
    void flagRequested(const Record &message, bool flagged);
    // "Search all folders" (offered only for a search of two characters or more).
    void searchAllRequested();
    // "Load more" (first = false) and "Try again" (first = true) of live folders.
    void loadMoreRequested(bool first);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void refreshed();

    QPointer<MailStore> m_store;
    MessageListModel *m_model;
    QVBoxLayout *m_layout;
    QWidget *m_searchSlot;
    QPointer<QWidget> m_searchField;
    QLabel *m_title;
    ElidedLabel *m_subtitle;
    QStackedWidget *m_body;
    MessageListView *m_view;
    EmptyList *m_empty;
    ProgressRing *m_loading;
    QWidget *m_error;
    QLabel *m_errorText;
    bool m_compact = false;
    bool m_choosesOnOpen = true;
    struct Tap
    {
        qint64 id;
        qulonglong time;
    };
    std::optional<Tap> m_lastTap;
};
