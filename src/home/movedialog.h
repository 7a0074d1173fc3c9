#pragma once

#include "records.h"

#include <QDialog>
#include <QJsonValue>

#include <optional>

class MailStore;
class ProgressRing;
class QLabel;
class QListWidget;
class QStackedLayout;

// "Move to folder": loads the folders of a mailbox as soon as it is made,
// shows a ring meanwhile, then the folders, the failure or the empty text.
// Deletes itself when closed.
class MoveDialog : public QDialog
{
    Q_OBJECT
public:
    MoveDialog(MailStore *store, QJsonValue mailboxId, QWidget *parent);

    void showFolders(const RecordList &folders);
    // With a mailbox the failure needs a reconnection: the dialog closes right
    // after it has been drawn and asks for it.
    void showFailure(const QString &text, std::optional<Record> reconnect = std::nullopt);

Q_SIGNALS:
    void folderChosen(const Record &folder);
    void reconnectNeeded(const Record &mailbox);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void choose(int row);

    RecordList m_folders;
    std::optional<Record> m_reconnect;
    bool m_closing = false;
    QStackedLayout *m_pages = nullptr;
    ProgressRing *m_ring = nullptr;
    QLabel *m_message = nullptr;
    QListWidget *m_list = nullptr;
};
