/*
 * Fills a database with an invented mail history for a demo account and a friend's account, and
 * separately writes bulk rows for load tests. seedDemo first collects messages in memory as
 * Planned entries that name their mailbox by index, then sorts them by time and stores them
 * through mail::insertMessage, all in one transaction. Times, senders and variations come from one
 * Generator with a fixed seed, so adding or removing a draw changes the results of the draws after
 * it. bulkInsert uses neither plan nor chance and writes straight into the messages table.
 */
#include "seed.h"

#include "database.h"
#include "mailstore.h"
#include "rules.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlQuery>

#include <algorithm>
#include <random>

using namespace Qt::StringLiterals;

namespace seed {

namespace {

// Fixed so every demo database tells the same story.
constexpr std::uint32_t kSeed = 20240611;

// Indexes into the addresses and boxIds arrays of seedDemo, not database ids. The first three
// belong to the demo account and the last to the friend, which is why gen.below(3) and i % 3 pick
// one of the demo user's boxes. A new demo box needs a place before kFriendBox and an entry in
// both arrays, and those two expressions must grow with it.
constexpr int kHosted = 0;
constexpr int kGmail = 1;
constexpr int kFastmail = 2;
constexpr int kFriendBox = 3;

// Base64 text that pngImage decodes for each attachment it builds, so the preview images share the
// same bytes and differ in name only.
const char kPngBase64[] =
        "iVBORw0KGgoAAAANSUhEUgAAABAAAAAQCAIAAACQkWg2AAABvklEQVR42hXQIZNAUACF0f05m+WX5ReNJAiSEU80kiBIRnzRSIIgGdHPWnv7Cff7+fVm3uDNvdFbemtv6+UdvJN38Sbv7j29t/fn15N5gif3RE/pqT2th2fwTJ7Fkzy75/Tcng9cmSu4cld0la7a1bq4BtfkWlzJtbtO1+36wJE5giN3REfpqB2tg2NwTI7FkRy743Tcjg9smS3Yclu0lbba1trYBttkW2zJtttO2237QMqkIOVSlEqpllqJNEiTtEhJ2qVTuqUPrJk1WHNrtJbW2tpaWQfrZF2sybpbT+tt/cCcmYM5N0dzaa7NrZl5ME/mxZzMu/k03+YPjJkxGHNjNJbG2tgaGQfjZFyMybgbT+Nt/ECf6YM+10d9qa/1rZ5+0E/6RZ/0u/7U3/oPyAjkREpqWv8bmFj8F9g5uflAl+mCLtdFXamrda2ObtBNukWXdLvu1N26DzSZJmhyTdSUmlrTamgGzaRZNEmza07NrflAlamCKldFVamqVa2KalBNqkWVVLvqVN2qDxSZIihyRVSUilrRKigGxaRYFEmxK07FrfhAzMQg5mIUS7EW2///cRAncRGTuIuneIt/UfR3EO0EzqcAAAAASUVORK5CYII=";

// display() gives the header form, the name followed by the address in angle brackets. The name
// goes in unquoted, so it must hold no character that a mail header would need quoted, such as a
// comma.
struct Person
{
    QString name;
    QString address;
    QString display() const { return name + u" <"_s + address + u'>'; }
};

// One message still to be written. The defaults describe incoming mail in the inbox of the hosted
// box, so the code that plans a message sets only what differs. Nothing reaches the database until
// the loop near the end of seedDemo copies the entries into mail::NewMessage.
struct Planned
{
    QDateTime at;
    // An index such as kGmail, turned into a mailbox id only at insertion.
    int box = kHosted;
    QString folder = u"inbox"_s;
    QString sender;
    QString recipients;
    QString cc;
    QString subject;
    QString body;
    QString html;
    QList<mail::Attachment> files;
    // Conversation key, equal for the messages of one exchange. Notices, digests and other single
    // mails leave it empty.
    QString thread;
    // Three states: true and false are kept as set, while an unset value is drawn at insertion,
    // where about three in four such messages become read.
    std::optional<bool> read;
    bool flagged = false;
};

// Source of the random choices and times in the demo. The methods share one engine, so the order
// of calls decides the outcome. The seed fixes the engine's sequence, but the C++ standard leaves
// it to the library how a distribution maps that sequence to a range, so equal results need the
// same standard library too.
class Generator
{
public:
    explicit Generator(const QDateTime &now) : m_now(now), m_rng(kSeed) {}

    // Returns 0 to n - 1. n must be at least 1, because the distribution needs a lower bound that
    // is not above the upper one; callers that pass a list size rely on the list not being empty.
    int below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(m_rng); }
    // Compares with a number from 0 up to but not including 1, so chance(0.25) is true in about a
    // quarter of the calls. It uses up a draw whatever the outcome.
    bool chance(double p) { return std::uniform_real_distribution<double>(0, 1)(m_rng) < p; }
    // A moment within the last `days` days, never in the future.
    QDateTime within(double days, double minHoursAgo = 0.05)
    {
        // Both limits are ages in whole seconds: within(20, 6) gives an age from 21,600 to
        // 1,728,000 seconds. std::max keeps the range valid when the minimum age is larger than
        // the span in days; the result is then exactly the minimum age.
        const qint64 maxSecs = qint64(days * 86400);
        const qint64 minSecs = qint64(minHoursAgo * 3600);
        const qint64 ago = std::uniform_int_distribution<qint64>(minSecs, std::max(minSecs, maxSecs))(m_rng);
        return m_now.addSecs(-ago);
    }
    // Time of a reply: a random gap after the given moment, held back to one minute before now. A
    // message from two hours ago with a drawn gap of five hours lands on that limit. Several
    // replies in a row can end there with the same time, and the stable sort in seedDemo then
    // keeps them in order. minHours must not exceed maxHours.
    QDateTime later(const QDateTime &from, double minHours, double maxHours)
    {
        const qint64 secs = std::uniform_int_distribution<qint64>(qint64(minHours * 3600),
                                                                  qint64(maxHours * 3600))(m_rng);
        QDateTime at = from.addSecs(secs);
        const QDateTime latest = m_now.addSecs(-60);
        return at > latest ? latest : at;
    }
    const QDateTime &now() const { return m_now; }

private:
    // Taken once, so the ages in a run all count from the same moment.
    QDateTime m_now;
    std::mt19937 m_rng;
};

QString escapeHtml(const QString &text)
{
    return text.toHtmlEscaped();
}

// Builds a small HTML page from plain text: blank lines separate paragraphs and single line breaks
// stay line breaks. Title and text are escaped here, but accent goes into the style attribute
// unchanged, so callers have to pass a plain CSS colour.
QString htmlDocument(const QString &title, const QString &text, const QString &accent)
{
    QString paragraphs;
    const QStringList blocks = text.split(u"\n\n"_s);
    // Escaping has to come before line breaks are replaced. The other way round, the inserted
    // break tags would be escaped as well and show up as text.
    for (const QString &block : blocks)
        paragraphs += u"<p>"_s + escapeHtml(block).replace(u'\n', u"<br>"_s) + u"</p>\n"_s;
    return u"<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>"_s + escapeHtml(title)
           + u"</title></head>\n<body style=\"font-family: sans-serif; color: #222; max-width: 640px;\">\n"
             "<div style=\"border-top: 4px solid "_s
           + accent + u"; padding: 12px 0;\"><h2 style=\"margin: 0 0 12px 0;\">"_s + escapeHtml(title)
           + u"</h2>\n"_s + paragraphs
           + u"</div>\n<p style=\"font-size: 12px; color: #888;\">You receive this message because of your "
             "account settings.</p>\n</body></html>\n"_s;
}

// Attachments hold bytes, so the text is encoded as UTF-8 here; the type names no charset.
mail::Attachment textFile(const QString &name, const QString &type, const QString &content)
{
    return {name, type, content.toUtf8()};
}

// A one-hour event as iCalendar text, whose lines have to end in CRLF. The UID is made from the
// start time, so two invites for the same second share it. The title is inserted as it stands and
// must hold no comma, semicolon, backslash or line break, which iCalendar would need escaped.
mail::Attachment calendarInvite(const QString &title, const QDateTime &start)
{
    // toUTC comes first because the closing Z marks the time as UTC. The quotes in the format keep
    // T and Z as literal letters. A start at 09:30:00 UTC gives a stamp ending in T093000Z and an
    // end of T103000Z.
    const QString stamp = start.toUTC().toString(u"yyyyMMdd'T'HHmmss'Z'"_s);
    const QString end = start.addSecs(3600).toUTC().toString(u"yyyyMMdd'T'HHmmss'Z'"_s);
    return textFile(u"invite.ics"_s, u"text/calendar"_s,
                    u"BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Pellmora//Demo//EN\r\nBEGIN:VEVENT\r\n"
                    "UID:"_s + stamp + u"@pellmora.test\r\nDTSTART:"_s + stamp + u"\r\nDTEND:"_s + end
                            + u"\r\nSUMMARY:"_s + title + u"\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n"_s);
}

mail::Attachment pngImage(const QString &name)
{
    return {name, u"image/png"_s, QByteArray::fromBase64(QByteArray(kPngBase64))};
}

// Topics and the first draft refer to people by position, so new entries belong at the end. Even
// there, a longer list changes the range of the draws that pick a sender, and with it the demo
// mail. The list is static, so references into it stay valid for the whole run.
const QList<Person> &people()
{
    static const QList<Person> list{
            {u"Lina Haddad"_s, u"lina.haddad@northwind.example"_s},            // 0
            {u"Jonas Becker"_s, u"jonas.becker@kaufhaus-mueller.example"_s},   // 1
            {u"Jürgen Weiß"_s, u"j.weiss@stadtwerke-koeln.example"_s},         // 2
            {u"田中 由紀"_s, u"yuki.tanaka@sakura-design.example"_s},          // 3
            {u"أحمد المصري"_s, u"ahmad.masri@nilesoft.example"_s},             // 4
            {u"Fatima Zahra"_s, u"fatima@atlas-studio.example"_s},             // 5
            {u"Priya Raman"_s, u"priya@lumenlabs.example"_s},                  // 6
            {u"Marco Rossi"_s, u"marco.rossi@trattoria-roma.example"_s},       // 7
            {u"Sophie Laurent"_s, u"sophie.laurent@atelier-lumiere.example"_s}, // 8
            {u"Daniel Kim"_s, u"dkim@brightpath.example"_s},                   // 9
            {u"Emma Johansson"_s, u"emma.j@nordicfin.example"_s},              // 10
            {u"Tom Okafor"_s, u"tom@okafor-consulting.example"_s},             // 11
            {u"Olivia Chen"_s, u"olivia.chen@harborbank.example"_s},           // 12
            {u"Ravi Patel"_s, u"ravi.patel@brightpath.example"_s},             // 13
            {u"Hannah Müller"_s, u"hannah.mueller@kita-sonnenschein.example"_s}, // 14
            {u"Noura Al-Sayed"_s, u"noura@alsayed-arch.example"_s},            // 15
            {u"Kenji Watanabe"_s, u"kenji.w@tokyo-makers.example"_s},          // 16
            {u"Grace O'Neill"_s, u"grace.oneill@greenway.example"_s},          // 17
    };
    return list;
}

// A conversation as data. Its bodies take turns between the demo user and one other person, and
// demoStarts says who writes first. The extra content goes with the other person's messages only.
struct Topic
{
    int box;
    // Position in people().
    int person;
    bool demoStarts;
    QString subject;
    QStringList bodies;
    int extra = 0; // 1: html, 2: png attachment, 3: csv attachment, 4: calendar invite
};

// The writer of a body follows from its position, so greeting and signature in the text have to
// agree with demoStarts: with false, bodies 0 and 2 come from the other person and body 1 from the
// demo user. A topic needs at least one body, since its thread key depends on the plan growing.
// Leaving out the last value means no HTML and no attachment.
QList<Topic> topics()
{
    return {
        {kHosted, 0, false, u"Q3 roadmap review"_s,
         {u"Hi Alex,\n\nI put together the first cut of the Q3 roadmap. The big items are the offline mode, the new onboarding flow and the billing migration. Could you look at the sequencing before Thursday?\n\nThanks,\nLina"_s,
          u"Hi Lina,\n\nLooks good overall. I would move the billing migration before onboarding, since onboarding depends on the new plans.\n\nAlex"_s,
          u"Fair point. I swapped them and pushed the dates by a week. Updated doc is in the shared folder.\n\nLina"_s},
         3},
        {kHosted, 4, false, u"مساءُ الخير — اجتماع الأسبوع"_s,
         {u"مساءُ الخير يا أليكس،\n\nأودّ تذكيرك باجتماع الأسبوع يوم الأربعاء في الساعة العاشرة صباحًا. سنناقش خطة الإطلاق وتوزيع المهام.\n\nمع التحية،\nأحمد"_s,
          u"شكرًا يا أحمد، سأكون حاضرًا. هل يمكنك إرسال جدول الأعمال مسبقًا؟\n\nأليكس"_s,
          u"بالتأكيد، أرفقت جدول الأعمال. إلى اللقاء يوم الأربعاء.\n\nأحمد"_s},
         4},
        {kHosted, 4, false, u"إعلان: تحديث النظام"_s,
         {u"إلى جميع أعضاء الفريق،\n\nسيتمّ تحديث النظام مساء الجمعة من الساعة التاسعة حتى الحادية عشرة. قد تتوقّف بعض الخدمات مؤقّتًا خلال هذه الفترة.\n\nشكرًا لتفهّمكم."_s},
         1},
        {kGmail, 1, false, u"Übergabe der Schlüssel für die Wohnung"_s,
         {u"Hallo Alex,\n\nwie besprochen können wir die Schlüsselübergabe am Samstag um 11 Uhr machen. Bitte bring den Übergabeprotokoll-Ausdruck mit.\n\nViele Grüße\nJonas"_s,
          u"Hallo Jonas,\n\nSamstag um 11 passt mir gut. Ich bringe alles mit.\n\nGrüße\nAlex"_s}},
        {kGmail, 2, false, u"Grüße aus München – Zählerstände"_s,
         {u"Sehr geehrter Herr Morgan,\n\nbitte übermitteln Sie uns bis Monatsende die aktuellen Zählerstände für Strom und Wärme. Das Formular finden Sie im Anhang.\n\nMit freundlichen Grüßen\nJürgen Weiß\nStadtwerke"_s},
         3},
        {kFastmail, 3, false, u"来週の打ち合わせについて"_s,
         {u"アレックスさん\n\nお疲れさまです。来週の打ち合わせですが、火曜日の午後二時からでいかがでしょうか。新しいロゴ案を三つご用意しています。\n\n田中"_s,
          u"田中さん\n\n火曜日の午後二時で大丈夫です。ロゴ案を楽しみにしています。\n\nアレックス"_s,
          u"ありがとうございます。ロゴ案のプレビューを添付します。\n\n田中"_s},
         2},
        {kFastmail, 16, false, u"お見積りのご送付"_s,
         {u"Morgan様\n\nいつもお世話になっております。ご依頼いただいた試作品のお見積りをお送りいたします。ご確認のほどよろしくお願いいたします。\n\n渡辺"_s},
         3},
        {kHosted, 9, true, u"Lunch Friday? 🍜"_s,
         {u"Daniel, ramen on Friday? The new place on 5th opened last week.\n\nAlex"_s,
          u"Absolutely! 12:30 works. I'll grab Ravi too.\n\nDaniel"_s,
          u"Perfect, see you both there."_s}},
        {kHosted, 8, false, u"🎉 Team offsite photos are up!"_s,
         {u"Hi everyone,\n\nThe photos from the offsite are finally online. Thanks again for a wonderful two days by the lake!\n\nSophie"_s},
         2},
        {kHosted, 6, false, u"Design review: message list density"_s,
         {u"Hi Alex,\n\nI attached two variants of the compact message list. Variant B keeps the preview line but drops the avatar. What do you think?\n\nPriya"_s,
          u"I like B. Could we try it with the sender in bold and the date right-aligned?\n\nAlex"_s,
          u"Done — updated mock attached. I also tightened the line height a bit.\n\nPriya"_s,
          u"Great, let's ship B.\n\nAlex"_s},
         2},
        {kHosted, 13, false, u"Incident report: delayed notifications"_s,
         {u"Summary: between 02:10 and 02:55 UTC push notifications were delayed by up to 20 minutes because a queue worker stalled.\n\nRoot cause and follow-ups are listed below. No data was lost.\n\nRavi"_s,
          u"Thanks Ravi. Can we add an alert on queue age so we catch this sooner?\n\nAlex"_s,
          u"Yes, alert is in place now (threshold 2 minutes).\n\nRavi"_s},
         1},
        {kGmail, 7, false, u"Reservation for Saturday evening"_s,
         {u"Dear Alex,\n\nThank you for your reservation for four people on Saturday at 19:30. Please let us know if anything changes.\n\nA presto,\nMarco"_s}},
        {kGmail, 12, false, u"Your mortgage pre-approval"_s,
         {u"Hello Alex,\n\nGood news: your mortgage pre-approval has been issued. The letter is valid for 90 days. Let me know when you would like to go through the details.\n\nBest regards,\nOlivia Chen"_s,
          u"Hi Olivia,\n\nThank you! Could we talk on Tuesday afternoon?\n\nAlex"_s,
          u"Tuesday at 3pm is booked. I'll call you.\n\nOlivia"_s}},
        {kFastmail, 10, false, u"Invoice 2024-117"_s,
         {u"Hi Alex,\n\nPlease find the invoice for the consulting hours in May attached. Payment terms are 30 days.\n\nKind regards,\nEmma"_s},
         3},
        {kFastmail, 11, true, u"Proposal for the workshop series"_s,
         {u"Hi Tom,\n\nFollowing our call, here is what I have in mind: three half-day workshops on product discovery, remote-friendly, in the second half of the month.\n\nAlex"_s,
          u"Hi Alex,\n\nSounds great. I can do the 18th, 20th and 25th. Should I send a formal proposal?\n\nTom"_s,
          u"Yes please, with the pricing for the three sessions.\n\nAlex"_s}},
        {kHosted, 5, false, u"Brand colors for the landing page"_s,
         {u"Hi Alex,\n\nHere are the brand colors we agreed on. The accent is a bit warmer now.\n\nFatima"_s},
         2},
        {kHosted, 15, false, u"Site visit next Tuesday"_s,
         {u"Hello Alex,\n\nCould we move the site visit to Tuesday morning? The contractor can only be there before noon.\n\nNoura"_s,
          u"Tuesday 9:30 works for me.\n\nAlex"_s}},
        {kGmail, 14, false, u"Elternabend am Donnerstag"_s,
         {u"Liebe Eltern,\n\nwir laden herzlich zum Elternabend am Donnerstag um 19 Uhr ein. Themen: Sommerfest, Ausflüge und die neue Gruppeneinteilung.\n\nHerzliche Grüße\nHannah Müller"_s},
         4},
        {kFastmail, 17, false, u"Volunteer schedule for the park clean-up 🌳"_s,
         {u"Hi all,\n\nThanks for signing up! The schedule is attached. Gloves and bags are provided; bring water and sunscreen.\n\nGrace"_s},
         3},
        {kHosted, 0, true, u"Hiring: senior backend engineer"_s,
         {u"Lina,\n\nI shortlisted four candidates for the backend role. Could you join the second-round interviews next week?\n\nAlex"_s,
          u"Sure, send me the slots. I'm free Wednesday and Thursday afternoon.\n\nLina"_s}},
        {kGmail, 9, false, u"Photos from the hike"_s,
         {u"Hey Alex,\n\nAttached a couple of shots from Sunday. The view from the ridge was unreal.\n\nDaniel"_s},
         2},
        {kHosted, 6, false, u"Accessibility audit results"_s,
         {u"Hi Alex,\n\nThe audit found 14 issues, 3 of them high priority (focus order in the composer, contrast of the unread badge, missing labels on toolbar buttons).\n\nFull report attached.\n\nPriya"_s,
          u"Thanks Priya, let's fix the three high-priority ones this sprint.\n\nAlex"_s},
         3},
        {kFastmail, 3, false, u"新しい名刺のデザイン ✨"_s,
         {u"アレックスさん\n\n新しい名刺のデザインができました。裏面のロゴの位置を少し調整しています。\n\n田中"_s},
         2},
        {kGmail, 10, true, u"Dinner plans this weekend?"_s,
         {u"Emma, are you and Lars free on Sunday? We're thinking of trying the new Lebanese place.\n\nAlex"_s,
          u"We'd love to! Sunday at 7?\n\nEmma"_s}},
        {kHosted, 11, false, u"Contract renewal"_s,
         {u"Hi Alex,\n\nOur support contract renews at the end of the month. I attached the updated terms; the only change is the response time for priority incidents.\n\nTom"_s},
         3},
    };
}

// A kind of automated mail that is planned several times. The %1 in the subject is filled with a
// new number for each copy, and html adds an HTML version of the body.
struct Notice
{
    Person from;
    int box;
    QString subject;
    QString body;
    bool html;
};

} // namespace

// Creates both accounts with their content and returns true after the commit. If the demo account
// exists it returns false before anything is written, so a repeated call leaves the existing demo
// mail alone.
bool seedDemo(const ServiceConfig &config)
{
    if (mail::accountIdForEmail(config.demoEmail) != 0)
        return false;

    const QDateTime now = QDateTime::currentDateTimeUtc();
    // Cut to whole seconds. The Generator also shifts times by whole seconds, so no planned time
    // has a fraction.
    Generator gen(QDateTime::fromSecsSinceEpoch(now.toSecsSinceEpoch(), Qt::UTC));
    const QString me = u"Alex Morgan"_s;
    const QString friendName = u"Sam Rivera"_s;

    db::Transaction transaction;
    // Accounts come before mailboxes and mailboxes before mail, since each step needs the ids
    // returned by the one before. Both accounts get the same configured password.
    const qint64 demo = mail::createAccount(config.demoEmail, config.demoPassword, config.pbkdf2Iterations);
    const qint64 friendAccount = mail::createAccount(config.friendEmail, config.demoPassword,
                                                     config.pbkdf2Iterations);
    // The order must follow kHosted, kGmail, kFastmail and kFriendBox. The two configured
    // addresses are lower-cased once here, so mailboxes and message headers use the same spelling.
    const QString addresses[4] = {config.demoEmail.toLower(), u"demo.pellmora@gmail.com"_s,
                                  u"demo@fastmail.example"_s, config.friendEmail.toLower()};
    qint64 boxIds[4];
    boxIds[kHosted] = mail::addMailbox(demo, addresses[kHosted], u"pellmora"_s, u"Pellmora"_s,
                                       u"Alex Morgan\nProduct Lead"_s);
    boxIds[kGmail] = mail::addMailbox(demo, addresses[kGmail], u"google"_s, u"Gmail"_s, u"— Alex"_s);
    boxIds[kFastmail] = mail::addMailbox(demo, addresses[kFastmail], u"imap"_s, u"Fastmail"_s, u"Alex Morgan"_s);
    boxIds[kFriendBox] = mail::addMailbox(friendAccount, addresses[kFriendBox], u"pellmora"_s, u"Pellmora"_s,
                                          u"Sam"_s);
    // The demo user's header form for one of the boxes. It always carries the demo user's name, so
    // kFriendBox is not a fitting argument.
    auto meAt = [&](int box) { return me + u" <"_s + addresses[box] + u'>'; };

    QList<Planned> plan;
    const QList<Person> &cast = people();

    // Conversations with replies.
    const QList<Topic> allTopics = topics();
    for (const Topic &topic : allTopics) {
        const Person &other = cast[topic.person];
        // Starting at least six hours back leaves room for replies before gen.later reaches its
        // limit.
        QDateTime at = gen.within(20, 6);
        // The plan grows by at least one message per topic, so its size gives each topic a key of
        // its own: the first gets t-1000 and, as it has three messages, the second gets t-1003.
        const QString thread = u"t-"_s + QString::number(plan.size() + 1000);
        for (int i = 0; i < topic.bodies.size(); ++i) {
            // With demoStarts false this is false for i = 0 and true for i = 1; with demoStarts
            // true it is the reverse.
            const bool fromMe = (i % 2 == 0) == topic.demoStarts;
            Planned p;
            p.at = at;
            p.box = topic.box;
            p.folder = fromMe ? u"sent"_s : u"inbox"_s;
            p.sender = fromMe ? meAt(topic.box) : other.display();
            p.recipients = fromMe ? other.display() : meAt(topic.box);
            p.subject = i == 0 ? topic.subject : u"Re: "_s + topic.subject;
            p.body = topic.bodies[i];
            p.thread = thread;
            // Sent mail counts as read, while incoming mail leaves the state open for the draw at
            // insertion.
            if (fromMe)
                p.read = true;
            if (!fromMe) {
                switch (topic.extra) {
                case 1: p.html = htmlDocument(p.subject, p.body, u"#2f6fde"_s); break;
                // Numbered by position in the conversation, so three messages begun by the other
                // person carry preview-1.png and preview-3.png.
                case 2: p.files = {pngImage(u"preview-"_s + QString::number(i + 1) + u".png"_s)}; break;
                case 3:
                    p.files = {textFile(u"details.csv"_s, u"text/csv"_s,
                                        u"item,quantity,amount\nConsulting,12,1800.00\nTravel,1,240.50\n"_s)};
                    break;
                // The event starts two days after the message that carries it, so it can lie in
                // the past when the message is old.
                case 4: p.files = {calendarInvite(topic.subject, at.addDays(2))}; break;
                default: break;
                }
            }
            plan.append(p);
            // Counting from the previous message keeps a conversation in order, and no message can
            // come before the one it answers.
            at = gen.later(at, 0.3, 18);
        }
    }

    // A thread with the friend account: both sides see it.
    {
        // Both accounts get the same key for this conversation.
        const QString thread = u"t-hike"_s;
        const QString friendDisplay = friendName + u" <"_s + addresses[kFriendBox] + u'>';
        const QStringList bodies{
                u"Sam, are you up for a hike on Saturday? The weather looks great.\n\nAlex"_s,
                u"Yes! Let's do the ridge trail. Meet at the station at 8?\n\nSam"_s,
                u"8 it is. I'll bring snacks.\n\nAlex"_s,
        };
        QDateTime at = gen.within(2, 10);
        for (int i = 0; i < bodies.size(); ++i) {
            const bool fromMe = i % 2 == 0;
            const QString subject = i == 0 ? u"Hiking on Saturday?"_s : u"Re: Hiking on Saturday?"_s;
            Planned mine;
            mine.at = at;
            mine.box = kHosted;
            mine.folder = fromMe ? u"sent"_s : u"inbox"_s;
            mine.sender = fromMe ? meAt(kHosted) : friendDisplay;
            mine.recipients = fromMe ? friendDisplay : meAt(kHosted);
            mine.subject = subject;
            mine.body = bodies[i];
            mine.thread = thread;
            // For i = 0, 1 and 2 this gives true, false and true, so the friend's answer stays
            // unread. As the state is set, it takes no draw at insertion.
            mine.read = fromMe || i < 1;
            // The friend's copy keeps time, sender, recipients, text and thread. Box, folder and
            // read state are then mirrored: what is sent on one side lies in the inbox on the
            // other.
            Planned theirs = mine;
            theirs.box = kFriendBox;
            theirs.folder = fromMe ? u"inbox"_s : u"sent"_s;
            // The friend has read only the friend's own message, which leaves both messages from
            // the demo user unread on that side.
            theirs.read = !fromMe;
            plan.append(mine);
            plan.append(theirs);
            at = gen.later(at, 1, 6);
        }
    }

    // Automated mail: code review notifications with short threads.
    const Person github{u"GitHub"_s, u"notifications@github.example"_s};
    const QStringList prTitles{
            u"Fix crash when opening an empty thread"_s, u"Add keyboard shortcut for archive"_s,
            u"Reduce memory use of the message list"_s, u"Render right-to-left subjects correctly"_s,
            u"Retry sending after network errors"_s, u"Cache avatars on disk"_s,
            u"Support drag and drop of attachments"_s, u"Improve search result ranking"_s,
            u"Show unread count in the dock"_s, u"Migrate settings to the new format"_s,
            u"Fix time zone handling in scheduled send"_s, u"Speed up initial sync"_s,
            u"Add dark mode to the composer"_s, u"Handle expired sessions gracefully"_s,
            u"Remove deprecated API calls"_s, u"Update translations (de, ja, ar)"_s,
    };
    const QStringList prComments{
            u"LGTM, one small nit about naming inline."_s,
            u"Could you add a test for the empty case?"_s,
            u"Merged into main. Thanks!"_s,
            u"CI is green now, approving."_s,
            u"I think this breaks the Windows build, see the log."_s,
    };
    for (int i = 0; i < prTitles.size(); ++i) {
        // Steps of 7 with at most 4 added cannot overlap: the first title gets 412 to 416 and the
        // second 419 to 423. Each number is therefore unique, and so is the thread key made from
        // it.
        const int number = 412 + i * 7 + gen.below(5);
        const QString subject = u"[pellmora/desktop] "_s + prTitles[i] + u" (PR #"_s + QString::number(number) + u')';
        QDateTime at = gen.within(20, 1);
        // One to three messages: the opening notice and up to two comments on it.
        const int replies = 1 + gen.below(3);
        for (int r = 0; r < replies; ++r) {
            Planned p;
            p.at = at;
            p.box = kGmail;
            p.sender = github.display();
            p.recipients = addresses[kGmail];
            p.subject = r == 0 ? subject : u"Re: "_s + subject;
            // Only the chosen branch is evaluated, so the opening notice takes no draw for a
            // comment.
            p.body = r == 0 ? u"A new pull request was opened: "_s + prTitles[i]
                                      + u".\n\nReview it at https://github.example/pellmora/desktop/pull/"_s
                                      + QString::number(number)
                            : prComments[gen.below(int(prComments.size()))]
                                      + u"\n\n— Reply to this email directly or view it on the web."_s;
            p.thread = u"gh-"_s + QString::number(number);
            plan.append(p);
            at = gen.later(at, 0.5, 30);
        }
    }

    // Build notifications.
    for (int i = 0; i < 40; ++i) {
        // Drawn once and kept, so that both halves of the subject and the body report the same
        // result.
        const bool failed = gen.chance(0.25);
        const int build = 1800 + i * 3;
        Planned p;
        p.at = gen.within(20, 0.5);
        p.box = kHosted;
        p.sender = u"Pellmora CI <ci@builds.pellmora.test>"_s;
        p.recipients = addresses[kHosted];
        p.subject = (failed ? u"❌ Build #"_s : u"✅ Build #"_s) + QString::number(build)
                    + (failed ? u" failed on main"_s : u" passed on main"_s);
        p.body = failed ? u"The build failed in stage \"tests\" (3 failures). Open the log to see details."_s
                        : u"All 1,204 tests passed in 6m 12s."_s;
        // Set here instead of left open, so that nine in ten of these are read rather than three
        // in four.
        p.read = gen.chance(0.9);
        plan.append(p);
    }

    // Daily agenda digests.
    for (int day = 1; day <= 20; ++day) {
        Planned p;
        // One digest for each of the last 20 days, moved back by up to 1,799 further seconds so
        // that they do not all arrive at the same time of day.
        p.at = gen.now().addDays(-day).addSecs(-gen.below(1800));
        p.box = kHosted;
        p.sender = u"Pellmora Calendar <calendar@pellmora.test>"_s;
        p.recipients = addresses[kHosted];
        // The date comes from the finished time and not from the day counter, because the extra
        // seconds can cross midnight. When now is 00:10, one day and 20 minutes back is already
        // the day before yesterday.
        const QString date = p.at.date().toString(u"dddd, d MMMM"_s);
        p.subject = u"Your agenda for "_s + date;
        p.body = u"Good morning Alex,\n\nYou have "_s + QString::number(1 + gen.below(5))
                 + u" events today. First up: stand-up at 9:30.\n\nHave a good day!"_s;
        // Subject and body have to be complete by now, as the page copies both.
        p.html = htmlDocument(p.subject, p.body, u"#16a085"_s);
        p.read = true;
        plan.append(p);
    }

    // Newsletters and receipts (HTML).
    const QList<Notice> notices{
            {{u"The Weekly Byte"_s, u"newsletter@weeklybyte.example"_s}, kFastmail,
             u"The Weekly Byte — Issue #%1: Rust in the kernel, local-first apps"_s,
             u"This week: what local-first software means for sync engines, a deep dive into memory-safe drivers, and five tools we loved.\n\nRead online for the full issue."_s,
             true},
            {{u"Antiqua Books"_s, u"orders@antiqua-books.example"_s}, kGmail,
             u"New arrivals you might like (%1)"_s,
             u"Hand-picked for you: first editions, travel writing and a beautiful illustrated atlas from 1890.\n\nFree shipping on orders over 40 €."_s,
             true},
            {{u"Lumen Cloud Billing"_s, u"billing@lumencloud.example"_s}, kGmail,
             u"Your invoice #%1 is available"_s,
             u"Hello,\n\nyour monthly invoice is ready. Amount due: $48.20. It will be charged to the card on file.\n\nThank you for using Lumen Cloud."_s,
             true},
            {{u"Nordic Air"_s, u"no-reply@nordicair.example"_s}, kFastmail,
             u"Booking confirmation NA%1 — Copenhagen → Tokyo"_s,
             u"Thank you for booking with Nordic Air.\n\nFlight NA 583, Copenhagen (CPH) → Tokyo (HND). Seat 23A. Check-in opens 36 hours before departure."_s,
             true},
            {{u"ParcelPoint"_s, u"tracking@parcelpoint.example"_s}, kGmail,
             u"Your parcel %1 is on its way 📦"_s,
             u"Good news! Your parcel left our sorting centre and will be delivered tomorrow between 10:00 and 14:00."_s,
             false},
    };
    // Six copies of each notice at unrelated times, with no thread key.
    for (const Notice &notice : notices) {
        for (int i = 0; i < 6; ++i) {
            Planned p;
            p.at = gen.within(20, 3);
            p.box = notice.box;
            p.sender = notice.from.display();
            p.recipients = addresses[notice.box];
            // Puts a number from 100 to 999 in place of %1. This has to happen before htmlDocument
            // takes the subject as its title.
            p.subject = notice.subject.arg(100 + gen.below(900));
            p.body = notice.body;
            if (notice.html)
                p.html = htmlDocument(p.subject, p.body, u"#8e44ad"_s);
            plan.append(p);
        }
    }

    // One-off notes from people.
    const QList<QPair<QString, QString>> notes{
            {u"Quick question about the API limits"_s, u"Is the 500-per-page limit on the list endpoint fixed, or can we raise it for the import tool?"_s},
            {u"Slides from today"_s, u"As promised, the slides from today's session. Let me know if the link doesn't work."_s},
            {u"Can we move our 1:1?"_s, u"Something came up on Thursday — would Friday morning work instead?"_s},
            {u"Re: Feedback on the onboarding copy"_s, u"I really like the new wording on step two. Step three still feels long."_s},
            {u"Coffee next week?"_s, u"It's been a while! Free for a coffee next Tuesday or Wednesday?"_s},
            {u"Reminder: expense reports due Friday"_s, u"Please submit all expense reports for last month by Friday noon."_s},
            {u"Conference talk accepted 🎤"_s, u"Great news — our talk on offline-first mail sync was accepted! We're on day two, 14:00."_s},
            {u"Kurze Rückfrage zur Rechnung"_s, u"Könnten Sie mir bitte die Rechnung noch einmal als PDF schicken? Vielen Dank!"_s},
            {u"Schöne Grüße aus Köln"_s, u"Wir sind gut angekommen, das Wetter ist herrlich. Bis bald!"_s},
            {u"ご確認のお願い"_s, u"添付の資料をご確認いただけますでしょうか。よろしくお願いいたします。"_s},
            {u"دعوة لحضور ورشة العمل"_s, u"يسرّنا دعوتك لحضور ورشة العمل حول تصميم الواجهات يوم الخميس القادم."_s},
            {u"Happy birthday! 🎂"_s, u"Wishing you a fantastic birthday, Alex! Drinks on Friday?"_s},
            {u"Apartment viewing confirmed"_s, u"Your viewing is confirmed for Monday at 17:00. The agent will meet you at the entrance."_s},
            {u"Draft blog post for review"_s, u"Here's my draft of the launch post. Comments welcome, especially on the intro."_s},
            {u"Server maintenance tonight"_s, u"We'll restart the staging servers at 22:00. Expect about ten minutes of downtime."_s},
            {u"Thanks for the intro!"_s, u"Thanks for connecting me with Priya, we had a great chat."_s},
            {u"Book club: next pick 📚"_s, u"Next month's book is 'The Left Hand of Darkness'. See you on the 28th!"_s},
            {u"Question about your invoice"_s, u"We noticed the VAT number is missing on the last invoice — could you resend it?"_s},
            {u"Security review scheduled"_s, u"The security review for the desktop client is scheduled for next Wednesday."_s},
            {u"Welcome to the team, Noura!"_s, u"Please join me in welcoming Noura, who joins us as lead architect."_s},
    };
    for (int i = 0; i < notes.size(); ++i) {
        // Refers to an entry of the static list, and serves for the note as well as for the answer
        // to it below.
        const Person &from = cast[gen.below(int(cast.size()))];
        Planned p;
        p.at = gen.within(20, 0.2);
        // 0 to 2, so the friend's box is never chosen.
        p.box = gen.below(3);
        p.sender = from.display();
        p.recipients = meAt(p.box);
        if (gen.chance(0.2))
            p.cc = cast[gen.below(int(cast.size()))].display();
        p.subject = notes[i].first;
        // section with 0 and 0 keeps the part of the name before the first space, which signs the
        // note as a first name would.
        p.body = u"Hi Alex,\n\n"_s + notes[i].second + u"\n\nBest,\n"_s + from.name.section(u' ', 0, 0);
        p.thread = u"note-"_s + QString::number(i);
        // Notes 1, 6, 11 and 16 carry their text as a file as well. The choice goes by position
        // and uses no draw.
        if (i % 5 == 1)
            p.files = {textFile(u"notes.txt"_s, u"text/plain"_s, notes[i].second)};
        plan.append(p);
        // About half of the notes get an answer. It stays in the box and thread of the note, and
        // its time counts from the note, so it cannot come earlier.
        if (gen.chance(0.5)) {
            Planned answer;
            answer.at = gen.later(p.at, 0.2, 8);
            answer.box = p.box;
            answer.folder = u"sent"_s;
            answer.sender = meAt(p.box);
            answer.recipients = from.display();
            answer.subject = u"Re: "_s + p.subject;
            answer.body = u"Thanks "_s + from.name.section(u' ', 0, 0) + u", noted!\n\nAlex"_s;
            answer.thread = p.thread;
            answer.read = true;
            plan.append(answer);
        }
    }

    // Routine team mail.
    const QStringList routineSubjects{
            u"Weekly sync notes — week %1"_s, u"Stand-up summary %1"_s, u"Customer call recap #%1"_s,
            u"Sprint %1 retro actions"_s, u"Release candidate %1 ready for testing"_s,
            u"Support escalations digest #%1"_s, u"Hiring pipeline update #%1"_s, u"Design crit notes #%1"_s,
    };
    const QStringList routineBodies{
            u"Quick summary of today's discussion. Action items are at the bottom; please update the tracker by Friday."_s,
            u"Nothing blocking right now. Two tickets moved to review, one waiting on the API change."_s,
            u"The customer asked about bulk export and SSO. I promised an answer by next week."_s,
            u"Highlights: faster sync, fewer crashes on startup, and the new composer toolbar."_s,
            u"Please give the build a spin on your machine and report anything odd in the channel."_s,
    };
    for (int i = 0; i < 60; ++i) {
        const Person &from = cast[gen.below(int(cast.size()))];
        Planned p;
        p.at = gen.within(20, 0.1);
        // Six in ten go to the hosted box outright and the rest are spread evenly over the three
        // demo boxes, so the hosted box gets about 73 percent in all: 0.6 + 0.4 / 3. The second
        // draw is made only when the first one fails.
        p.box = gen.chance(0.6) ? kHosted : gen.below(3);
        p.sender = from.display();
        p.recipients = meAt(p.box);
        // The numbers run from 10 to 69, so two subjects differ even when they use the same
        // template.
        p.subject = routineSubjects[gen.below(int(routineSubjects.size()))].arg(10 + i);
        p.body = u"Hi team,\n\n"_s + routineBodies[gen.below(int(routineBodies.size()))] + u"\n\n"_s + from.name;
        p.thread = u"routine-"_s + QString::number(i);
        if (gen.chance(0.08))
            p.html = htmlDocument(p.subject, p.body, u"#d35400"_s);
        plan.append(p);
        if (gen.chance(0.25)) {
            // Starting from a copy carries box and thread over; what belongs to the writer and the
            // text is replaced below.
            Planned answer = p;
            answer.at = gen.later(p.at, 0.1, 5);
            answer.folder = u"sent"_s;
            answer.sender = meAt(p.box);
            answer.recipients = from.display();
            answer.subject = u"Re: "_s + p.subject;
            answer.body = u"Thanks, looks good to me.\n\nAlex"_s;
            // The copied page holds the text of the original mail and would contradict the new
            // body.
            answer.html.clear();
            answer.read = true;
            plan.append(answer);
        }
    }

    // Mail outside the recent list.
    const QList<QPair<QString, QString>> elsewhere{
            {u"archive"_s, u"Tax documents 2023"_s}, {u"archive"_s, u"Lease agreement (signed)"_s},
            {u"archive"_s, u"Warranty registration"_s}, {u"archive"_s, u"Old project kickoff notes"_s},
            {u"junk"_s, u"You have WON a free cruise!!!"_s}, {u"junk"_s, u"Urgent: verify your account now"_s},
            {u"junk"_s, u"Cheap watches — 90% off"_s}, {u"junk"_s, u"Your package could not be delivered"_s},
            {u"trash"_s, u"Weekly digest (old)"_s}, {u"trash"_s, u"Re: Re: parking spot"_s},
            {u"trash"_s, u"Survey: how did we do?"_s},
    };
    for (int i = 0; i < elsewhere.size(); ++i) {
        Planned p;
        // At least a day old, so none of this appears among the newest mail.
        p.at = gen.within(20, 24);
        // Goes round the three demo boxes by position, without a draw.
        p.box = i % 3;
        p.folder = elsewhere[i].first;
        const bool junk = p.folder == u"junk"_s;
        // Junk has a fixed sender, so only the other entries use a draw here.
        p.sender = junk ? u"Prize Center <winner@prizes.example>"_s : cast[gen.below(int(cast.size()))].display();
        p.recipients = addresses[p.box];
        p.subject = elsewhere[i].second;
        p.body = junk ? u"Click here to claim your reward before it expires."_s
                      : u"Keeping this for reference."_s;
        // Archived and deleted mail is read. Junk sits at positions 4 to 7, of which 4 and 6 are
        // read and 5 and 7 unread.
        p.read = !junk || i % 2 == 0;
        plan.append(p);
    }

    // Friend's own mail.
    for (int i = 0; i < 5; ++i) {
        const Person &from = cast[gen.below(int(cast.size()))];
        Planned p;
        p.at = gen.within(15, 1);
        p.box = kFriendBox;
        p.sender = from.display();
        p.recipients = addresses[kFriendBox];
        // Takes notes 0, 3, 6, 9 and 12; the remainder keeps the index in range if the list
        // becomes shorter. The body uses the same index, so that subject and text belong together.
        p.subject = notes[(i * 3) % notes.size()].first;
        p.body = u"Hi Sam,\n\n"_s + notes[(i * 3) % notes.size()].second;
        plan.append(p);
    }

    // The plan was built kind by kind, and sorting makes the insertion run from oldest to newest.
    // Stability matters for equal times: replies held back by gen.later can share one and have to
    // stay behind the message they answer.
    std::stable_sort(plan.begin(), plan.end(), [](const Planned &a, const Planned &b) { return a.at < b.at; });
    for (const Planned &p : std::as_const(plan)) {
        mail::NewMessage m;
        // Here the box index becomes a database id.
        m.mailboxId = boxIds[p.box];
        m.folder = p.folder;
        m.sender = p.sender;
        m.recipients = p.recipients;
        m.cc = p.cc;
        m.subject = p.subject;
        m.body = p.body;
        m.html = p.html;
        m.attachments = p.files;
        m.thread = p.thread;
        m.receivedAt = p.at;
        // Only unset states take a draw, and they take it in time order because the plan is sorted
        // by now. Another sort order would leave other messages unread.
        m.isRead = p.read.has_value() ? *p.read : !gen.chance(0.25);
        // About 7 percent of the inbox mail is flagged. The folder is tested first, so mail in
        // other folders takes no draw.
        m.flagged = p.folder == u"inbox"_s && gen.chance(0.07);
        mail::insertMessage(m);
    }

    // The Gmail box was connected with read and send rights only, so the demo shows reconnection.
    db::exec(u"UPDATE mailboxes SET can_modify = 0 WHERE id = ?"_s, {boxIds[kGmail]});
    // Port 0 would give no usable URL, so 8877 takes its place in the loopback address handed to
    // seedShowcase.
    const quint16 port = config.port != 0 ? config.port : 8877;
    // This call and the next get the demo account's three boxes, which have to exist by now. The
    // friend's box is not passed.
    seedShowcase({boxIds[kHosted], addresses[kHosted], boxIds[kGmail], addresses[kGmail], boxIds[kFastmail]},
                 u"http://127.0.0.1:"_s + QString::number(port));
    seedProviderFolders({boxIds[kHosted], addresses[kHosted], boxIds[kGmail], addresses[kGmail], boxIds[kFastmail]},
                        gen.now());

    // Two drafts in progress.
    const QList<QJsonObject> drafts{
            {{u"id"_s, u"6f1c2a8e-4b1d-4c47-9a59-2f1e7d0c9b11"_s},
             {u"mailbox_id"_s, boxIds[kHosted]},
             {u"recipient"_s, cast[0].display()},
             {u"cc"_s, QString()},
             {u"bcc"_s, QString()},
             {u"reply_to_id"_s, QJsonValue::Null},
             {u"subject"_s, u"Notes for the roadmap sync"_s},
             {u"body"_s, u"Hi Lina,\n\nA few thoughts before Thursday:\n\n- "_s},
             {u"html"_s, QString()}},
            {{u"id"_s, u"b7d94e0a-13c2-4f6e-8d2b-5a0c61e2f3a4"_s},
             {u"mailbox_id"_s, boxIds[kGmail]},
             {u"recipient"_s, QString()},
             {u"cc"_s, QString()},
             {u"bcc"_s, QString()},
             {u"reply_to_id"_s, QJsonValue::Null},
             {u"subject"_s, u"Packing list for Tokyo ✈️"_s},
             {u"body"_s, u"Passport, adapter, rail pass, gifts for Yuki's team…"_s},
             {u"html"_s, QString()}},
    };
    // Each object is copied, since the list is const and two more fields are added before the
    // record is written.
    for (QJsonObject draft : drafts) {
        // One string serves both the JSON record and the updated_at column, so that the two agree.
        const QString updated = db::isoUtc(gen.within(3, 2));
        // Has to equal the version written as a literal in the INSERT below.
        draft.insert(u"version"_s, 1);
        draft.insert(u"updated_at"_s, updated);
        db::exec(u"INSERT INTO drafts (account_id, draft_id, version, mailbox_id, record, updated_at)"
                 " VALUES (?, ?, 1, ?, ?, ?)"_s,
                 {demo, draft.value(u"id"_s).toString(), draft.value(u"mailbox_id"_s).toInteger(),
                  QJsonDocument(draft).toJson(QJsonDocument::Compact), updated});
    }

    // The accounts, boxes, mail and drafts are committed together here, so the commit must stay
    // behind the last write.
    transaction.commit();
    return true;
}

// Writes count generated messages into one folder and returns the ids of the first and last. It
// does not go through mail::insertMessage but reuses one prepared statement, so it has to set
// derived columns such as preview and has_attachments itself. Arrival rules run for the inbox
// only. A count of 0 writes no message and returns {0, 0}.
std::pair<qint64, qint64> bulkInsert(qint64 mailboxId, int count, const QString &folder)
{
    static const QStringList subjects{
            u"Weekly status update"_s, u"Re: Budget planning"_s, u"Invoice reminder"_s,
            u"Meeting notes"_s, u"Grüße aus Berlin"_s, u"お知らせ"_s, u"تحديث المشروع"_s,
            u"Lunch? 🍕"_s,
    };
    static const QStringList senders{
            u"Lina Haddad <lina.haddad@northwind.example>"_s, u"Jonas Becker <jonas.becker@kaufhaus-mueller.example>"_s,
            u"Priya Raman <priya@lumenlabs.example>"_s, u"GitHub <notifications@github.example>"_s,
    };
    // Looked up once, as the rows all go to the same mailbox.
    const QString recipient = db::scalar(u"SELECT address FROM mailboxes WHERE id = ?"_s, {mailboxId}).toString();
    const QDateTime now = QDateTime::currentDateTimeUtc();

    db::Transaction transaction;
    QSqlQuery insert;
    // The values for cc, html, has_attachments, flagged and thread are fixed in the SQL. Nine
    // placeholders remain, and the nine addBindValue calls in the loop fill them by position, so a
    // new column needs its call at the matching place.
    insert.prepare(u"INSERT INTO messages (mailbox_id, folder, sender, recipients, cc, subject, preview, body,"
                   " html, has_attachments, is_read, flagged, received_at, thread)"
                   " VALUES (?, ?, ?, ?, '', ?, ?, ?, '', 0, ?, 0, ?, '')"_s);
    qint64 first = 0;
    qint64 last = 0;
    for (int i = 0; i < count; ++i) {
        const QString body = u"Generated message "_s + QString::number(i + 1)
                             + u" for load testing. Nothing to see here, just a realistic amount of text."_s;
        insert.addBindValue(mailboxId);
        insert.addBindValue(folder);
        // Senders repeat every four rows and subjects every eight. The content follows from the
        // row number alone, so two runs of the same size differ only in their times and ids.
        insert.addBindValue(senders[i % senders.size()]);
        insert.addBindValue(recipient);
        insert.addBindValue(subjects[i % subjects.size()] + u" #"_s + QString::number(i + 1));
        insert.addBindValue(mail::preview(body));
        insert.addBindValue(body);
        // Rows 0, 5, 10 and so on are unread, one in five.
        insert.addBindValue(i % 5 == 0 ? 0 : 1);
        // Rows are one second apart and end a second before now: with a count of 100, row 0 is 100
        // seconds old and row 99 one second. The row written last is thus also the newest.
        insert.addBindValue(db::isoUtc(now.addSecs(i - count)));
        insert.exec();
        // Read after each insert, so that it ends up with the id of the final row; the first pass
        // also supplies the start of the range.
        last = insert.lastInsertId().toLongLong();
        if (i == 0)
            first = last;
    }
    transaction.commit();
    if (folder == u"inbox"_s)
        rules::applyOnArrival(mailboxId, first, last);
    return {first, last};
}

} // namespace seed
