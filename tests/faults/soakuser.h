#pragma once

#include "faultproxy.h"
#include "mailstore.h"
#include "memoryvault.h"

#include <QHash>
#include <QPointer>
#include <QSet>
#include <QStringList>
#include <QTemporaryDir>
#include <QWidget>

#include <memory>
#include <random>

class Compose;

// One device of the soak: a store with its own secure store and data
// folder, the window its screens open over, and the fault proxy it talks
// through.
struct SoakDevice
{
    QString name;
    QString email;
    QString password;
    QTemporaryDir dir;
    std::shared_ptr<MemoryVault::Entries> vault = std::make_shared<MemoryVault::Entries>();
    std::unique_ptr<FaultProxy> proxy;
    std::unique_ptr<MailStore> store;
    std::unique_ptr<QWidget> window;
    // Texts the screen said were saved.
    QStringList saved;
};

// What the screens told the user, for the checks at the end.
struct SoakLedger
{
    QSet<QString> sent; // subjects whose send the screen acknowledged
    QSet<QString> scheduled;
    // What the screen said at each send of a message, to explain a failure.
    QHash<QString, QStringList> journal;
    QHash<QString, int> actions;
};

// The scripted user of the soak. Each step, drawn from the seed, works the
// real compose screens (typing with the automatic save, closing, sending,
// scheduling, replying from a message window) or the store (reading,
// archiving, snoozing, refreshing), on one of the account's two devices or
// as the friend writing to the account.
class SoakUser
{
public:
    // The friend writes to `addresses`.
    SoakUser(quint64 seed, SoakDevice &first, SoakDevice &second, SoakDevice &friendDevice, QStringList addresses,
             SoakLedger &ledger);

    void step();
    // Signs the device in again when its session ended (a 401 does that).
    static void signIn(SoakDevice &d);
    // The account sends at once (no undo delay) once the store has read
    // its preferences; false while it could not.
    static bool sendsAtOnce(MailStore &store);

private:
    int pick(int n) { return int(m_random() % quint64(n)); }
    QString marker() { return QStringLiteral("M%1-%2").arg(m_seed % 100000).arg(++m_markers); }
    QString words(int n);
    static bool closed(const QPointer<Compose> &c);
    // Types a few words at the end of the body and waits for the automatic
    // save to say it saved them; the text then counts as saved.
    bool typeAndWait(SoakDevice &d, const QPointer<Compose> &c, int chunks);
    // Escape closes the screen; it saves first and stays open when it cannot.
    void closeScreen(SoakDevice &d, QPointer<Compose> c);
    // "Check Sent before retrying": the user looks in Sent after a refresh.
    bool inSent(SoakDevice &d, const QString &subject);
    // Send, or schedule; a failure is retried as a careful user would.
    enum class Sending { Sent, AlreadySent, Failed };
    // `sender` is the compose screen's store.
    Sending sendFrom(SoakDevice &d, MailStore &sender, QPointer<Compose> c, const QString &subject, bool later);
    void composeNew(SoakDevice &d);
    // The other device's draft, or an older one of this device, continued.
    // With `finishing`, the oldest one is sent.
    void continueDraft(SoakDevice &d, bool finishing = false);
    // The drafts of the run the user still means to work on (not scheduled,
    // not given up on).
    RecordList openDrafts(const SoakDevice &d) const;
    // A reply written in a message window: its store hands the draft to the
    // main window's store, whose cache and uploads keep it.
    void replyInWindow(SoakDevice &d);
    void readSome(SoakDevice &d);
    void archiveSome(SoakDevice &d);
    void snoozeSome(SoakDevice &d);
    // The friend writes to the user through a proxy of its own.
    void friendWrites();
    // The user keeps the lists short, as people do: past a few dozen
    // messages the oldest goes to the archive, so a long run works on lists
    // of a steady size.
    void tidy(SoakDevice &d);

    quint64 m_seed;
    std::mt19937_64 m_random;
    SoakDevice &m_first; // the one with message windows
    SoakDevice &m_second;
    SoakDevice &m_friend;
    QStringList m_addresses;
    SoakLedger &m_ledger;
    int m_markers = 0;
    // Drafts the screen said went out already: the user leaves them be.
    QSet<QString> m_givenUp;
};
