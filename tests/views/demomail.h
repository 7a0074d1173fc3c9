/*
 * Builds fixed sample data for the view tests: a list of inbox messages and the mailboxes they
 * were sent to. The messages come from a table of plain rows that a loop turns into records, with
 * dates counted back from today so that the day groups stay filled whenever the tests run. Both
 * functions name the same three addresses, which is what ties a message to its account, so a
 * change to one list has to be made in the other. Each call builds new records.
 */
#pragma once

#include "viewsfixture.h"

// Mail as a person might have it: three accounts, several scripts, a mix of
// unread, flagged and attached, spread over the last weeks.
inline RecordList demoMail()
{
    // Read once, so that all rows count back from the same day even if midnight passes during the
    // call.
    const QDateTime now = QDateTime::currentDateTime();
    const QDate today = now.date();
    // Gives local time without a zone suffix: at(1, 18, 30) is yesterday at 18:30, whatever the
    // time is now.
    auto at = [&](int daysAgo, int hour, int minute) {
        return QDateTime(today.addDays(-daysAgo), QTime(hour, minute)).toString(Qt::ISODate);
    };
    // Plain UTF-8 literals keep the table readable; they become QString in the loop below.
    struct Row
    {
        const char *sender, *address, *subject, *preview;
        int daysAgo, hour, minute;
        bool unread, flagged, attachments;
    };
    // The rows stand newest first and must stay so: nothing here sorts them, and a view without
    // snoozed mail keeps the stored order. The last row has an empty subject and a preview of
    // blanks, to show how a row without text is drawn.
    const Row rows[] = {
        {"Lena Fischer <lena@studio-fischer.de>", "maya@pellmora.com", "Revised floor plans for the studio",
         "Hi Maya, attached are the revised plans with the bigger window on the north side. Let me know what you think before Friday.",
         0, 9, 12, true, true, true},
        {"GitHub <noreply@github.com>", "maya.k@gmail.com", "[pellmora/client] Pull request #482 merged",
         "Merged #482 into main. 3 files changed, 41 insertions, 12 deletions.", 0, 8, 3, true, false, false},
        {"\"Patel, Aarav\" <aarav.patel@northwind.example>", "m.khan@work.example", "Q3 budget review — numbers look good",
         "Thanks for pulling this together. Two small questions on the travel line, otherwise ready to send to finance.",
         0, 7, 45, false, false, true},
        {"أحمد منصور <ahmad@example.ae>", "maya@pellmora.com", "موعد الاجتماع القادم",
         "مرحباً مايا، هل يناسبك يوم الأحد الساعة العاشرة صباحاً؟", 1, 18, 30, true, false, false},
        {"Stripe <receipts@stripe.com>", "m.khan@work.example", "Your receipt from Northwind Coffee #2291-4410",
         "Amount paid €18.40 · Date paid " "Mar 14 · Payment method Visa ending 4242", 1, 12, 5, false, false, false},
        {"Chloé Martin <chloe.martin@atelier.fr>", "maya.k@gmail.com", "Photos from Sunday 📷",
         "Here are the pictures from the hike! The one at the lake came out really well.", 3, 20, 14, false, true, true},
        {"Dr. Sarah O'Connor <s.oconnor@clinic.example>", "maya@pellmora.com", "Appointment reminder",
         "This is a reminder of your appointment on Thursday at 14:30. Reply to reschedule.", 4, 10, 0, false, false, false},
        {"Hannah Lee <hannah@lee.family>", "maya.k@gmail.com", "Re: Weekend plans",
         "Sounds perfect — we'll bring the salad and something for dessert.", 8, 16, 40, false, false, false},
        {"Airline Notifications <no-reply@flyaway.example>", "maya.k@gmail.com", "Check-in is now open for your flight to Lisbon",
         "Flight FA 1283 · Departs 07:15 · Seat 14A. Check in now to save time at the airport.", 12, 6, 50, false, false, false},
        {"Kenji Watanabe <kenji@watanabe.jp>", "m.khan@work.example", "",
         "   ", 26, 11, 20, false, false, false},
    };
    RecordList list;
    // Ids count down from 500 in row order, so the third row is 498 and the fifth is 496. Tests
    // pick messages by these numbers, so a row added at the top or in the middle shifts the ids
    // after it.
    qint64 id = 500;
    for (const Row &r : rows) {
        // The table says unread but the record says is_read, hence the negation. The recipient is
        // built from the row's address, so the two fields agree.
        QJsonObject o{{QStringLiteral("id"), id--},
                      {QStringLiteral("sender"), QString::fromUtf8(r.sender)},
                      {QStringLiteral("recipients"), QStringLiteral("Maya Khan <") + QString::fromUtf8(r.address) + QLatin1Char('>')},
                      {QStringLiteral("address"), QString::fromUtf8(r.address)},
                      {QStringLiteral("subject"), QString::fromUtf8(r.subject)},
                      {QStringLiteral("preview"), QString::fromUtf8(r.preview)},
                      {QStringLiteral("received_at"), at(r.daysAgo, r.hour, r.minute)},
                      {QStringLiteral("is_read"), !r.unread},
                      {QStringLiteral("flagged"), r.flagged},
                      {QStringLiteral("has_attachments"), r.attachments},
                      {QStringLiteral("folder"), QStringLiteral("inbox")}};
        list.append(Record(o));
    }
    return list;
}

inline RecordList demoMailboxes()
{
    RecordList list;
    // Mailbox ids run from 1 to 3 in the order of the addresses.
    qint64 id = 1;
    for (const char *address : {"maya@pellmora.com", "maya.k@gmail.com", "m.khan@work.example"})
        list.append(Record(QJsonObject{{QStringLiteral("id"), id++}, {QStringLiteral("address"), QString::fromUtf8(address)}}));
    return list;
}
