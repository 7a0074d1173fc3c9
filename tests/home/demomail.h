/*
 * Builds a MailStore with a memory vault that the home screen can show without a service.
 * emptyStore() makes the store with its cache off, and fill() then puts mailboxes, messages and a
 * draft into it, using mailbox() and message() so that records of a kind share the same keys.
 * Times are counted from a single moment, now, so the ages stay the same whenever the tests run.
 * fill() only assigns the store's fields and announces nothing, so it belongs before the screen is
 * created, which is where HomeFixture calls it.
 */
#pragma once

// A store filled with realistic mail for the home screen's tests and
// screenshots: three mailboxes and a few dozen messages over the last weeks.

#include "memoryvault.h"

#include "mailstore.h"

#include <QDateTime>
#include <QJsonObject>
#include <QTemporaryDir>

#include <memory>

namespace Demo {

// Adds no mailboxes or messages, and HomeFixture shows the store like that when demo is false. The
// caller keeps the directory alive while the store is in use; HomeFixture does so by declaring its
// QTemporaryDir first.
inline std::unique_ptr<MailStore> emptyStore(const QString &directory)
{
    StoreOptions options;
    options.dataDirectory = directory;
    auto store = std::make_unique<MailStore>(std::make_unique<MemoryVault>(), options);
    store->email = QStringLiteral("maya@pellmora.com");
    // A starting value only: HomeFixture replaces it with a closed local port before the screen
    // exists.
    store->server = store->origins().production;
    store->cacheEnabled = false;
    return store;
}

// Messages refer to the id through their mailbox_id. can_modify starts as true, so a test that
// wants the button for allowing changes has to set it to false afterwards.
inline Record mailbox(qint64 id, const QString &address, const QString &label, const QString &provider)
{
    Record box;
    box.set(QStringLiteral("id"), id);
    box.set(QStringLiteral("address"), address);
    box.set(QStringLiteral("label"), label);
    box.set(QStringLiteral("provider"), provider);
    box.set(QStringLiteral("can_modify"), true);
    return box;
}

// One row of the table in fill(). The members with defaults stand last so that a row can stop
// early: one ending in a single false is an unread message with neither flag nor attachment.
struct Mail
{
    // Longer ages are written as products: 26 * 60 is 26 hours and 8 * 1440 is eight days.
    int minutesAgo;
    // An index into store.mailboxes, not a mailbox id: box 1 is the record whose id is 2.
    int box; // 0 Pellmora, 1 Gmail, 2 Fastmail
    const char *sender;
    const char *subject;
    const char *preview;
    bool read = true;
    bool flagged = false;
    bool attachments = false;
};

// Converting to UTC first gives the text a trailing Z: 14:30 at UTC+2 becomes 12:30:00Z. A local
// time would be written without any offset, and a reader could not tell its zone. Qt::ISODate
// drops the milliseconds.
inline QString iso(const QDateTime &time)
{
    return time.toUTC().toString(Qt::ISODate);
}

// Describes received mail: the folder is inbox and the mailbox's own address is the recipient. For
// anything else the caller overwrites keys on the result, as fill() does for the sent message.
inline Record message(qint64 id, const QString &address, qint64 mailboxId, const QString &sender,
                      const QString &subject, const QString &preview, const QDateTime &received, bool read)
{
    Record m;
    m.set(QStringLiteral("id"), id);
    m.set(QStringLiteral("mailbox_id"), mailboxId);
    m.set(QStringLiteral("address"), address);
    m.set(QStringLiteral("folder"), QStringLiteral("inbox"));
    m.set(QStringLiteral("sender"), sender);
    m.set(QStringLiteral("recipients"), address);
    m.set(QStringLiteral("subject"), subject);
    m.set(QStringLiteral("preview"), preview);
    m.set(QStringLiteral("body"), preview);
    m.set(QStringLiteral("received_at"), iso(received));
    m.set(QStringLiteral("is_read"), read);
    return m;
}

// Three mailboxes ("Pellmora", "Gmail", "Fastmail") and 36 messages, newest first.
inline void fill(MailStore &store, const QDateTime &now = QDateTime::currentDateTime())
{
    // The order matters: the rows below pick a mailbox by position, and each id is the position
    // plus one. Tests index this list as well, for example with 2 for Fastmail.
    store.mailboxes = {
        mailbox(1, QStringLiteral("maya@pellmora.com"), QStringLiteral("Pellmora"), QStringLiteral("pellmora")),
        mailbox(2, QStringLiteral("maya.lindqvist@gmail.com"), QStringLiteral("Gmail"), QStringLiteral("google")),
        mailbox(3, QStringLiteral("maya@fastmail.com"), QStringLiteral("Fastmail"), QStringLiteral("imap")),
    };
    // The count stands on the mailbox record alone; no message below lies in a junk folder, so it
    // cannot be derived from the list.
    store.mailboxes[1].set(QStringLiteral("junk_unread"), 3);

    // Rows run from newest to oldest, from 4 minutes to 75 days. Keep that order when adding one,
    // because the ids are handed out in it and the insert positions further down are fixed
    // numbers.
    static const Mail mails[] = {
        {4, 0, "Jonas Berg <jonas.berg@northwind.io>", "Re: Q3 roadmap review — final slides",
         "Thanks Maya, I folded your comments into the deck. The only open point is the launch date for the EU region.",
         false, true, true},
        {31, 1, "ليلى حداد <layla.haddad@gmail.com>", "اجتماع فريق التصميم يوم الخميس",
         "مرحباً مايا، هل يناسبك أن نلتقي يوم الخميس الساعة العاشرة لمراجعة النماذج الجديدة؟", false},
        {58, 2, "GitHub <noreply@github.com>", "[pellmora/client] Build passed on main",
         "All checks have passed: 214 tests, 0 failures. View the run for details.", false},
        {95, 0, "Sofia Marquez <sofia@brightside.studio>", "Invoice 2024-118 for the illustration work",
         "Hi Maya, please find attached the invoice for the March illustrations. Payment terms are 30 days.", true,
         false, true},
        {140, 1, "Delta Air Lines <itinerary@delta.com>", "Your trip to Lisbon is confirmed",
         "Confirmation GHX2PL · Depart Fri 18:40 from Gate B12. Check in opens 24 hours before departure.", true, true},
        {210, 2, "Oskar Nilsson <oskar@nilsson.se>", "Sunday hike?", "Weather looks great for the ridge trail. Leaving at 8 from the usual place — want a lift?", true},
        {320, 0, "Priya Raman <priya.raman@northwind.io>", "Design review notes",
         "Summary of today's review: typography scale approved, colour tokens need another pass for dark mode.", false},
        {26 * 60, 1, "Kai Müller <kai.mueller@posteo.de>", "Fotos vom Wochenende",
         "Hier sind endlich die Fotos vom See. Das Licht am Abend war unglaublich!", true, false, true},
        {27 * 60, 0, "Stripe <receipts@stripe.com>", "Your receipt from Brightside Studio", "Amount paid €1,240.00 · Receipt #2231-9918.", true},
        {29 * 60, 2, "Hacker Newsletter <kale@hackernewsletter.com>", "Hacker Newsletter #702",
         "The best articles from the week: compilers, coffee, and the quiet art of naming things.", true},
        {31 * 60, 1, "محمد العلي <m.alali@outlook.com>", "تقرير المبيعات الشهري",
         "أرفقت لك تقرير المبيعات لشهر مارس مع ملاحظات حول النمو في السوق الإقليمية.", false, false, true},
        {50 * 60, 0, "Lena Fischer <lena@northwind.io>", "Offsite agenda draft",
         "Day one: strategy and customer stories. Day two: workshops. Let me know what you would add.", true},
        {52 * 60, 2, "Figma <no-reply@figma.com>", "Priya mentioned you in Pellmora — Mail list",
         "\"@Maya can you check the unread dot spacing on the compact rows?\"", true},
        {75 * 60, 1, "Amazon.de <versand@amazon.de>", "Ihre Bestellung wurde versandt", "Voraussichtliche Lieferung: Donnerstag. Sendungsverfolgung verfügbar.", true},
        {78 * 60, 0, "Jonas Berg <jonas.berg@northwind.io>", "Hiring plan for H2",
         "Attached is the draft hiring plan. Two backend roles and one designer, pending budget sign-off.", true, true, true},
        {100 * 60, 2, "Mozilla <news@mozilla.org>", "What's new in Firefox this month", "Tab groups are here, plus faster PDF editing and better privacy controls.", true},
        {124 * 60, 1, "Emma Thompson <emma.t@gmail.com>", "Book club: April pick", "We're reading \"Klara and the Sun\" — see you at mine on the 24th!", true},
        {148 * 60, 0, "Northwind IT <it@northwind.io>", "Scheduled maintenance this weekend",
         "VPN and SSO will be unavailable Saturday 02:00–04:00 CET while we upgrade the identity provider.", true},
        {172 * 60, 2, "Lisbon Stays <hello@lisbonstays.pt>", "Check-in details for Alfama Loft", "Your host Rui will meet you at 20:00. Door code and Wi-Fi below.", true},
        {8 * 1440, 0, "Priya Raman <priya.raman@northwind.io>", "Re: Onboarding flow", "I've updated the copy on step 3 so it matches the new sign-in screen.", true},
        {8 * 1440 + 90, 1, "نور الهدى <nour@example.com>", "دعوة لحفل الافتتاح", "يسعدنا دعوتكم لحضور حفل افتتاح المعرض الجديد مساء السبت.", true},
        {9 * 1440, 2, "Backblaze <noreply@backblaze.com>", "Your backup is complete", "1,204 files backed up · 3.2 GB total.", true},
        {10 * 1440, 0, "Sofia Marquez <sofia@brightside.studio>", "Sketches for the spring campaign", "Three directions attached — I'm leaning toward the second one.", true, false, true},
        {11 * 1440, 1, "Google <no-reply@accounts.google.com>", "Security alert: new sign-in on Mac", "We noticed a new sign-in to your Google Account on a Mac device.", true},
        {12 * 1440, 0, "Lena Fischer <lena@northwind.io>", "Quarterly numbers", "Revenue up 12% quarter over quarter. Full breakdown in the sheet.", true},
        {13 * 1440, 2, "Oskar Nilsson <oskar@nilsson.se>", "Photos from the ridge", "Got some great shots of the valley. Album link inside.", true},
        {16 * 1440, 1, "Spotify <no-reply@spotify.com>", "Your Release Radar is ready", "New music from artists you follow, updated every Friday.", true},
        {19 * 1440, 0, "Jonas Berg <jonas.berg@northwind.io>", "1:1 notes", "Thanks for the chat. Action items: finalise the roadmap, intro to the data team.", true},
        {22 * 1440, 2, "Kickstarter <no-reply@kickstarter.com>", "A project you backed has an update", "The first production units are coming off the line next week.", true},
        {26 * 1440, 1, "سارة يوسف <sara.yousef@gmail.com>", "صور الرحلة", "هذه صور رحلتنا إلى البحر، استمتعي بها!", true, false, true},
        {33 * 1440, 0, "Northwind People Team <people@northwind.io>", "Benefits enrolment opens Monday", "Review your options before the end of the month.", true},
        {40 * 1440, 2, "Fastmail <support@fastmail.com>", "Welcome to Fastmail", "Here are a few tips to get you started with your new account.", true},
        {45 * 1440, 1, "Duolingo <hello@duolingo.com>", "You're on a 30-day streak!", "Keep it going — a quick lesson today keeps the streak alive.", true},
        {52 * 1440, 0, "Priya Raman <priya.raman@northwind.io>", "Welcome to the team!", "So glad you're joining us. Here's everything you need for your first week.", true},
        {60 * 1440, 1, "Kai Müller <kai.mueller@posteo.de>", "Geburtstag am Samstag", "Wir feiern ab 19 Uhr im Garten. Bring gern jemanden mit!", true},
        {75 * 1440, 2, "Oskar Nilsson <oskar@nilsson.se>", "Old photos", "Found these from the 2019 trip. We looked so young!", true},
    };
    RecordList list;
    // Counts down so that among the rows a newer message has the higher id: the first row gets
    // 9000 and the last of the 36 gets 8965.
    qint64 id = 9000;
    for (const Mail &mail : mails) {
        // The first row has box 0 and so takes its address and mailbox id 1 from the first record.
        // All three records were given an id above, which is why id() can be dereferenced.
        const Record &box = store.mailboxes[mail.box];
        // The literals hold Arabic and accented text as UTF-8, hence fromUtf8(). Minutes become
        // negative seconds: 95 minutes ago is -5700, counted from now.
        Record m = message(id--, box.text(u"address"), *box.id(), QString::fromUtf8(mail.sender),
                           QString::fromUtf8(mail.subject), QString::fromUtf8(mail.preview),
                           now.addSecs(-60 * qint64(mail.minutesAgo)), mail.read);
        // message() leaves these two keys out, so the sent and the snoozed message below carry
        // neither.
        m.set(QStringLiteral("flagged"), mail.flagged);
        m.set(QStringLiteral("has_attachments"), mail.attachments);
        list.append(m);
    }
    // One message sent, one snoozed until tomorrow.
    Record sent = message(id--, QStringLiteral("maya@pellmora.com"), 1, QStringLiteral("Maya Lindqvist <maya@pellmora.com>"),
                          QStringLiteral("Re: Design review notes"), QStringLiteral("Agreed on the colour tokens — I'll take a pass tonight."),
                          now.addSecs(-60 * 200), true);
    // message() has filled in the inbox and the mailbox's own address, which fit received mail
    // only, so both keys are replaced.
    sent.set(QStringLiteral("folder"), QStringLiteral("sent"));
    sent.set(QStringLiteral("recipients"), QStringLiteral("Priya Raman <priya.raman@northwind.io>"));
    list.insert(4, sent);
    Record snoozed = message(id--, QStringLiteral("maya.lindqvist@gmail.com"), 2, QStringLiteral("Anna Kowalska <anna.k@gmail.com>"),
                             QStringLiteral("Dinner reservations"), QStringLiteral("Table for four at 19:30, I'll confirm tomorrow."),
                             now.addSecs(-60 * 600), false);
    // The message keeps the inbox folder; this time, one day after now, is all that marks it as
    // snoozed.
    snoozed.set(QStringLiteral("snoozed_until"), iso(now.addDays(1)));
    // Position 8 counts the sent message inserted just before. It falls between the rows of 320
    // minutes and 26 hours, which suits an age of 600 minutes.
    list.insert(8, snoozed);
    // Replaces whatever messages the store held, as the assignments to mailboxes and drafts do for
    // theirs.
    store.messages = list;

    Record draft;
    // A text id, where messages have numbers. Unlike localDraft() in the account menu test, this
    // draft carries no local key and no version.
    draft.set(QStringLiteral("id"), QStringLiteral("d-1"));
    draft.set(QStringLiteral("subject"), QStringLiteral("Notes for the offsite"));
    draft.set(QStringLiteral("recipient"), QStringLiteral("lena@northwind.io"));
    draft.set(QStringLiteral("updated_at"), iso(now.addSecs(-3600)));
    store.drafts = {draft};
}

} // namespace Demo
