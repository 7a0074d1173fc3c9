#pragma once

#include <QWidget>

class MailStore;
class QLabel;
class QStackedLayout;
class IconButton;
class Avatar;
class QHBoxLayout;

// The reading pane's place in the frame. It shows the empty state while
// nothing is selected (or in "Drafts") and a plain view of the selected
// message until the full reader takes its place.
class ReaderSlot : public QWidget
{
    Q_OBJECT
public:
    ReaderSlot(MailStore *store, QWidget *parent = nullptr);

    void refresh();
    // The narrow layout offers a way back to the list.
    void setBackShown(bool shown);
    bool showsEmptyState() const;

Q_SIGNALS:
    void backRequested();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    MailStore *m_store;
    QStackedLayout *m_stack;
    QWidget *m_empty;
    QWidget *m_message;
    IconButton *m_back;
    QWidget *m_toolbar;
    QLabel *m_subject;
    QLabel *m_sender;
    QLabel *m_address;
    QLabel *m_time;
    QLabel *m_body;
    QHBoxLayout *m_headerRow;
    Avatar *m_avatar = nullptr;
    QString m_avatarKey;
    bool m_backShown = false;
};
