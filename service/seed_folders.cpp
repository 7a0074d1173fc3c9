/*
 * Fills the hosted, Gmail and Fastmail demo mailboxes with extra folders and invented mail.
 * seedProviderFolders drives it: it prepares the live folders, adds named ones and hands their
 * store values to put, the one place here where a message is built and inserted. Short fixed texts
 * come from lists of Mail, while fillBusinessArchive combines templates and contacts with a random
 * generator that its caller owns and seeds. A named folder is added before its mail, because the
 * mail needs the store value that addFolder returns. Ages count back from the now argument, except
 * in the archive, whose dates lie in 2025.
 */
#include "seed.h"

#include "database.h"
#include "livefolders.h"
#include "mailstore.h"

#include <random>

using namespace Qt::StringLiterals;

namespace seed {

namespace {

// The parts of a message that differ from one list entry to the next; mailbox, folder, recipient,
// date and read flag go to put separately. Entries are initialised by position, so swapping two of
// these fields would compile and silently mix up sender, subject and body.
struct Mail
{
    QString from;
    QString subject;
    QString body;
};

// Copies the arguments into a NewMessage and passes on what mail::insertMessage returns; the
// callers here ignore that value. Fields not set below, such as html, thread and attachments, keep
// their NewMessage defaults. When cc is left out, the message gets a null QString.
qint64 put(qint64 mailbox, const QString &folder, const QString &to, const Mail &m, const QDateTime &at, bool read,
           const QString &cc = {})
{
    mail::NewMessage message;
    message.mailboxId = mailbox;
    message.folder = folder;
    message.sender = m.from;
    message.recipients = to;
    message.cc = cc;
    message.subject = m.subject;
    message.body = m.body;
    message.isRead = read;
    message.receivedAt = at;
    return mail::insertMessage(message);
}

// The list is a local static, built at the first call and kept until the program ends, so a
// reference to an entry stays valid. The loop in seedProviderFolders wraps its index with size(),
// so the list can grow or shrink without a change there, but it must not become empty, as the
// modulo would then divide by zero.
const QList<Mail> &spam()
{
    // Where a text is split over several literals, the u prefix of the first piece and the _s
    // suffix of the last apply to the joined whole. The pieces join without a separator, which is
    // why continuation pieces start with a space.
    static const QList<Mail> list{
            {u"Amazon Rewards <rewards@amaz0n-gifts.example>"_s, u"Congratulations! Your $500 gift card is waiting"_s,
             u"Dear Customer,\n\nYou have been selected to receive a $500 gift card. Confirm your shipping address"
             " within 24 hours to claim it: http://amaz0n-gifts.example/claim\n\nReward Team"_s},
            {u"DHL Express <noreply@dhl-parcel-status.example>"_s, u"Your parcel could not be delivered (ref. 77418820)"_s,
             u"We tried to deliver your parcel today. A customs fee of EUR 1.99 is outstanding. Pay now to"
             " schedule a new delivery, otherwise the parcel is returned to the sender."_s},
            {u"Domain Services <billing@domain-renewal-center.example>"_s, u"FINAL NOTICE: domain expiration"_s,
             u"Your domain listing expires in 2 days. Failure to renew will result in loss of online presence."
             " This is not a bill, it is a search engine optimisation offer."_s},
            {u"Mr. Adewale Okafor <a.okafor@intl-transfer.example>"_s, u"Urgent and confidential business proposal"_s,
             u"I am a senior auditor and need a trustworthy partner to receive USD 12,500,000. You will receive"
             " 30% for your assistance. Reply with your full name and telephone number."_s},
            {u"Crypto Profit Club <vip@crypto-profit.example>"_s, u"Turn 250 EUR into 4,000 EUR in one week"_s,
             u"Our trading robot made members 1,600% last month. Places are limited, register today."_s},
            {u"Ray-Ban Outlet <sale@rb-outlet-store.example>"_s, u"Sunglasses 80% off — today only"_s,
             u"Clearance sale: all models from 19.99. Free shipping worldwide."_s},
            {u"IT Helpdesk <helpdesk@mail-quota-alert.example>"_s, u"Your mailbox is 98% full — verify now"_s,
             u"Your mailbox will stop receiving mail. Verify your password within 12 hours to upgrade your quota."_s},
            {u"Netflix <account@netflix-billing-update.example>"_s, u"Payment declined — update your details"_s,
             u"We could not authorise your last payment. Update your card details to keep watching."_s},
    };
    return list;
}

// Shares the lifetime and indexing rules of spam(): built once, returned by reference, never
// empty.
const QList<Mail> &oldNewsletters()
{
    static const QList<Mail> list{
            {u"The Morning Brew <crew@morningbrew.example>"_s, u"☕ Markets wobble, rates hold"_s,
             u"Good morning. Stocks slipped on Tuesday while central banks held rates. Also: the best desk chairs"
             " under 300, and why airlines are bringing back free snacks."_s},
            {u"Product Hunt Daily <hello@producthunt.example>"_s, u"Top 5 launches of the day"_s,
             u"1. A calendar that schedules itself  2. Offline-first notes  3. AI slides  4. A tiny CRM"
             "  5. Password manager for families"_s},
            {u"Medium Daily Digest <noreply@medium.example>"_s, u"Stories picked for you"_s,
             u"How we cut our cloud bill in half · The quiet power of boring technology · Writing docs people read"_s},
            {u"IKEA Family <news@ikea-family.example>"_s, u"Spring deals for your balcony"_s,
             u"Outdoor furniture, planters and lights: members save up to 25% until Sunday."_s},
            {u"LinkedIn <messages-noreply@linkedin.example>"_s, u"You appeared in 14 searches this week"_s,
             u"See who is looking at your profile. Recruiters from 3 companies viewed it."_s},
            {u"Deutsche Bahn <newsletter@bahn.example>"_s, u"Sparpreise für den Sommer"_s,
             u"Jetzt buchen: Sparpreise ab 17,90 Euro für Reisen im Juli und August."_s},
    };
    return list;
}

struct Contact
{
    QString name;
    QString address;
};

// Several pages of 2025 business correspondence for "Archiv/2025".
void fillBusinessArchive(qint64 mailbox, const QString &folder, const QString &to, std::mt19937 &rng)
{
    // Contacts are picked by index from the random generator, so adding, removing or reordering
    // entries changes the senders throughout the archive even though the seed stays the same. The
    // same holds for the templates in kinds.
    const QList<Contact> contacts{
            {u"Jonas Becker"_s, u"jonas.becker@kaufhaus-mueller.example"_s},
            {u"Miriam Vogt"_s, u"m.vogt@steuerberatung-vogt.example"_s},
            {u"Lina Haddad"_s, u"lina.haddad@northwind.example"_s},
            {u"Priya Raman"_s, u"priya@lumenlabs.example"_s},
            {u"Buchhaltung Hofmann GmbH"_s, u"rechnungen@hofmann-gmbh.example"_s},
            {u"Tomasz Nowak"_s, u"t.nowak@baltic-logistics.example"_s},
    };
    // A template for one sort of business mail. A placeholder may be missing or may appear in just
    // one of the two texts: the quarterly review has only %2 in its subject but both in its body.
    struct Kind
    {
        QString subject; // %1: running number, %2: month name
        QString body;
    };
    const QList<Kind> kinds{
            {u"Rechnung RE-2025-%1"_s,
             u"Guten Tag,\n\nanbei erhalten Sie unsere Rechnung RE-2025-%1 für die Leistungen im %2. Bitte überweisen"
             " Sie den Betrag innerhalb von 14 Tagen.\n\nMit freundlichen Grüßen"_s},
            {u"Protokoll Jour fixe KW %1"_s,
             u"Hallo zusammen,\n\nhier das Protokoll vom Jour fixe (KW %1). Offene Punkte: Budget %2, Freigabe der"
             " Lieferantenliste, Termin für das Review.\n\nViele Grüße"_s},
            {u"Angebot Nr. A-%1 – Wartungsvertrag"_s,
             u"Sehr geehrte Damen und Herren,\n\nwie besprochen senden wir Ihnen unser Angebot A-%1 für den"
             " Wartungsvertrag ab %2. Das Angebot ist 30 Tage gültig."_s},
            {u"Re: Delivery schedule for order %1"_s,
             u"Hi,\n\nthe pallets for order %1 leave our warehouse in Gdańsk on Monday; expected arrival in %2 is"
             " Thursday morning. Tracking numbers follow.\n\nBest regards"_s},
            {u"Quarterly review – figures for %2"_s,
             u"Hello,\n\nattached are the figures for %2: revenue up 4.2%, churn stable, two new enterprise"
             " customers. Let's go through them on our call (#%1)."_s},
            {u"Vertragsverlängerung %1"_s,
             u"Guten Tag,\n\nIhr Vertrag Nr. %1 verlängert sich zum Ende %2 automatisch um ein Jahr, sofern Sie"
             " nicht widersprechen."_s},
    };
    const QStringList months{u"Januar"_s, u"Februar"_s, u"März"_s, u"April"_s, u"Mai"_s, u"Juni"_s, u"Juli"_s,
                             u"August"_s, u"September"_s, u"Oktober"_s, u"November"_s, u"Dezember"_s};
    // The count also divides the time span below, so a change alters the spacing and not the
    // range: 84 messages lie about 4.2 days apart, 168 would lie about 2.1 days apart.
    constexpr int kMessages = 84;
    // With at most 355 days and 10 hours added, dates stay between 6 January and 27 December 2025,
    // which keeps the mail inside the year the folder is named after.
    const QDateTime start(QDate(2025, 1, 6), QTime(8, 0), Qt::UTC);
    for (int i = 0; i < kMessages; ++i) {
        // Each message takes four numbers from the generator, in the order contact, template,
        // time, number. Another draw in between, or a different order, changes this message and
        // the ones after it.
        const Contact &who = contacts[rng() % contacts.size()];
        const Kind &kind = kinds[rng() % kinds.size()];
        // Spreads the messages evenly and adds up to 10 hours of jitter, less than the spacing, so
        // dates rise with i. The cast to qint64 must come before the multiplication: for i = 71
        // the product is 2,177,712,000, more than a 32-bit int can hold.
        const QDateTime at = start.addSecs(qint64(i) * 355 * 86400 / kMessages + qint64(rng() % 36000));
        // Steps of 7 with 0 to 4 added never overlap, so numbers are unique and rise with the
        // date: 100 to 104 for i = 0, 107 to 111 for i = 1, and 681 to 685 for the last message.
        const QString number = QString::number(100 + i * 7 + int(rng() % 5));
        // Taken from the message's own date so that text and timestamp agree; month() counts from
        // 1, the list from 0.
        const QString month = months[at.date().month() - 1];
        // Takes the text by value, so the template stays intact for the next message. Plain
        // replacement copes with a missing placeholder, whereas QString::arg fills the lowest one
        // it finds and would put the number into the %2 of the quarterly review's subject.
        auto fill = [&](QString text) { return text.replace(u"%1"_s, number).replace(u"%2"_s, month); };
        Mail m{who.name + u" <"_s + who.address + u'>', fill(kind.subject), fill(kind.body)};
        // The whole archive is marked as read. Every ninth message, from i = 0 to i = 81, carries
        // a cc, which makes ten of them.
        put(mailbox, folder, to, m, at, true, i % 9 == 0 ? u"Buchhaltung <buchhaltung@pellmora.test>"_s : QString());
    }
}

} // namespace

void seedProviderFolders(const ShowcaseBoxes &boxes, const QDateTime &now)
{
    // The fixed seed makes the archive the same on every run. The standard defines the output of
    // mt19937 exactly, and the modulo picks avoid the distribution classes, whose results may
    // differ between standard libraries.
    std::mt19937 rng(20250101);
    const QString hostedTo = u"Alex Morgan <"_s + boxes.hostedAddress + u'>';
    const QString gmailTo = u"Alex Morgan <"_s + boxes.gmailAddress + u'>';
    const QString fastmailTo = u"Alex Morgan <demo@fastmail.example>"_s;
    // Covers all three mailboxes before the first addFolder or put, so new folder or mail code
    // belongs after this loop.
    for (const qint64 box : {boxes.hosted, boxes.gmail, boxes.fastmail})
        live::ensureFolders(box);

    // Mail is filed under the store value of the returned Folder and not under the name passed in,
    // so keep the result for the put calls.
    const live::Folder clients = live::addFolder(boxes.hosted, u"Clients & Partners"_s, u"Clients & Partners"_s);
    const live::Folder archive2025 = live::addFolder(boxes.hosted, u"Archiv/2025"_s, u"Archiv/2025"_s);
    fillBusinessArchive(boxes.hosted, archive2025.store, hostedTo, rng);
    const QList<Mail> partners{
            {u"Lina Haddad <lina.haddad@northwind.example>"_s, u"Northwind × Pellmora: pilot timeline"_s,
             u"Hi Alex,\n\nlegal signed off on the pilot. Could we start on the 12th with two teams and review after"
             " four weeks?\n\nLina"_s},
            {u"Priya Raman <priya@lumenlabs.example>"_s, u"Partner portal access"_s,
             u"Your partner portal account is ready. The onboarding deck and price list are in the shared folder."_s},
            {u"Jonas Becker <jonas.becker@kaufhaus-mueller.example>"_s, u"Rahmenvertrag 2026 – Entwurf"_s,
             u"Hallo Alex,\n\nanbei der Entwurf des Rahmenvertrags für 2026. Können wir nächste Woche telefonieren?"_s},
    };
    // Dates the mail 3, 7 and 11 days back; only the newest, i = 0, is unread.
    for (int i = 0; i < partners.size(); ++i)
        put(boxes.hosted, clients.store, hostedTo, partners[i], now.addDays(-3 - 4 * i), i > 0);

    const live::Folder tokyo = live::addFolder(boxes.gmail, u"Travel/Tokyo 2026"_s, u"Travel/Tokyo 2026"_s);
    const QList<Mail> trip{
            {u"Japan Airlines <booking@jal.example>"_s, u"Booking confirmation FRA–HND, 14 March"_s,
             u"Thank you for flying with us. Booking reference QX7P2L. Seat 32K. Check-in opens 24 hours before"
             " departure."_s},
            {u"Hotel Gracery Shinjuku <stay@gracery.example>"_s, u"Your reservation is confirmed"_s,
             u"We look forward to welcoming you from 14 to 21 March. Check-in from 14:00."_s},
            {u"Yuki Tanaka <yuki.tanaka@lumenlabs.example>"_s, u"Re: Team dinner in Tokyo"_s,
             u"Great, I booked a table for six at an izakaya near Ebisu on Tuesday at 19:00."_s},
    };
    // Dates the mail 10, 12 and 14 days back, all of it read.
    for (int i = 0; i < trip.size(); ++i)
        put(boxes.gmail, tokyo.store, gmailTo, trip[i], now.addDays(-10 - 2 * i), true);

    // Folder name, senders and subjects are Cyrillic here, so this mailbox holds non-Latin text in
    // each of those places.
    const live::Folder inbox = live::addFolder(boxes.fastmail, u"Входящие"_s, u"Входящие"_s);
    const QList<Mail> russian{
            {u"Ольга Смирнова <olga.smirnova@yandex.example>"_s, u"Встреча в четверг"_s,
             u"Привет, Алекс! Давай встретимся в четверг в 15:00 в кафе у метро. Ольга"_s},
            {u"Сбербанк Онлайн <info@sber.example>"_s, u"Выписка по счёту за ноябрь"_s,
             u"Здравствуйте! Выписка по вашему счёту за ноябрь доступна в личном кабинете."_s},
    };
    // The first message is 5 days old and unread, the second 11 days old and read.
    for (int i = 0; i < russian.size(); ++i)
        put(boxes.fastmail, inbox.store, fastmailTo, russian[i], now.addDays(-5 - 6 * i), i == 1);

    // Junk and deleted newsletters in every mailbox.
    const std::pair<qint64, QString> targets[] = {
            {boxes.hosted, hostedTo}, {boxes.gmail, gmailTo}, {boxes.fastmail, fastmailTo}};
    // Runs on through both inner loops and all three mailboxes, from 0 to 23, and drives the ages
    // below. Resetting it for each mailbox would give them mail of identical ages.
    int n = 0;
    for (const auto &[box, to] : targets) {
        for (int i = 0; i < 4; ++i, ++n) {
            const Mail &m = spam()[(n * 3 + i) % spam().size()];
            // Ages grow by 19 hours per message: 5, 24, 43 and 62 hours in the first mailbox,
            // while the second starts at 157 hours because n is 8 by then. The first and fourth
            // messages are read, the two between them unread.
            put(box, u"junk"_s, to, m, now.addSecs(-qint64(3600) * (5 + 19 * n)), i % 3 == 0);
        }
        for (int i = 0; i < 4; ++i, ++n) {
            const Mail &m = oldNewsletters()[(n + i) % oldNewsletters().size()];
            // Deleted mail is always read. With n = 4 the first one is 30 + 92 = 122 hours old,
            // and with n = 23 the last is 559 hours old, about 23 days.
            put(box, u"trash"_s, to, m, now.addSecs(-qint64(3600) * (30 + 23 * n)), true);
        }
    }

    // The Fastmail server answers reads but its search fails.
    db::exec(u"INSERT OR REPLACE INTO mailbox_trouble (mailbox_id, delay_ms, fail_browse, fail_search)"
             " VALUES (?, 0, 0, 1)"_s,
             {boxes.fastmail});
}

} // namespace seed
