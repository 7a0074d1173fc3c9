#pragma once

#include "records.h"

#include <QPointer>
#include <QWidget>

class MailStore;
class QLabel;
class QPushButton;

// The other messages of the reader's conversation, oldest first, as compact
// rows; only the three newest until "Show all" is pressed. A click on a row
// opens that message.
class ConversationView : public QWidget
{
    Q_OBJECT
public:
    ConversationView(MailStore *store, Record message, QWidget *parent = nullptr);

    // Follows the store: messages that arrive join the list.
    void refresh();
    void setMessage(const Record &message) { m_message = message; }

    int shownRows() const;
    QString headerText() const;

private:
    QPointer<MailStore> m_store;
    Record m_message;
    bool m_expanded = false;
    QString m_key;
    QWidget *m_content = nullptr;
};

// The person column of a conversation row: "You → " and the first recipient
// for a sent message, else the sender's display name.
QString conversationPerson(const Record &message);
// "preview", else "body", with runs of white space as single spaces.
QString conversationPreview(const Record &message);
