#pragma once

#include "records.h"

#include <QDateTime>
#include <QSet>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <functional>

class Avatar;
class QLabel;
class QMenu;
class ClampedText;
class SenderLine;

// The reader's message header: subject, sender with avatar, To and Cc lines,
// the long time and the account chip. A click on the people opens the person
// menu. It changes its widgets only when what it shows changed.
class ReaderHeader : public QWidget
{
    Q_OBJECT
public:
    using AddressHandler = std::function<void(const QString &)>;

    ReaderHeader(AddressHandler findMail, AddressHandler write, QWidget *parent = nullptr);

    void setMessage(const Record &message, const QSet<QString> &ownAddresses, bool narrow);
    // How many tracking pictures the body took out; any shows "Tracking blocked".
    void setTrackersBlocked(int count);
    QWidget *trackingMark() const { return m_tracking; }

    // The current moment (default: the real one); "Today at …" is counted from it.
    void setClock(std::function<QDateTime()> clock);

    // The person menu for the shown message; null when it has nobody to offer.
    // Its actions carry the kind as object name ("find", "write", "copy").
    QMenu *personMenu();

    QString subject() const;
    QString senderText() const;
    QString toText() const;
    QString ccText() const;
    QString timeText() const;
    int rebuilds() const { return m_rebuilds; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void build(bool narrow);
    void run(const QString &kind, const QString &address);
    // Writes the long time again; it changes at midnight without the message changing.
    void updateTime();

    AddressHandler m_findMail;
    AddressHandler m_write;
    Record m_message;
    QSet<QString> m_own;
    QString m_key;
    int m_rebuilds = 0;
    std::function<QDateTime()> m_clock;
    QTimer m_midnight;
    QLabel *m_subject = nullptr;
    Avatar *m_avatar = nullptr;
    QWidget *m_people = nullptr;
    SenderLine *m_sender = nullptr;
    ClampedText *m_to = nullptr;
    ClampedText *m_cc = nullptr;
    QLabel *m_time = nullptr;
    QWidget *m_tracking = nullptr;
    int m_trackers = 0;
};
