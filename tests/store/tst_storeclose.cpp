// A store closed (its window shut) while it waits on the keychain: the work
// it started must stop there and never touch the freed store.
#include "mailstore.h"
#include "memoryvault.h"

#include <QTemporaryDir>
#include <QTest>

#include <QCoro/QCoroTimer>

#include <functional>

namespace {

// Every entry answers from the event loop, as the platform keychain does.
struct SlowState
{
    MemoryVault::Entries entries;
    int calls = 0;
    int pending = 0;
};

class SlowVault : public Vault
{
public:
    explicit SlowVault(std::shared_ptr<SlowState> state)
        : m_state(std::move(state))
    {
    }
    QCoro::Task<std::optional<QString>> read(QString key) override
    {
        const auto state = m_state;
        co_await begin(state);
        const auto it = state->entries.constFind(key);
        if (it == state->entries.constEnd())
            co_return std::nullopt;
        co_return *it;
    }
    QCoro::Task<void> write(QString key, QString value) override
    {
        const auto state = m_state;
        co_await begin(state);
        state->entries.insert(key, value);
    }
    QCoro::Task<void> remove(QString key) override
    {
        const auto state = m_state;
        co_await begin(state);
        state->entries.remove(key);
    }

private:
    // The vault itself belongs to the store and goes with it: only the shared state is used after the wait.
    static QCoro::Task<void> begin(std::shared_ptr<SlowState> state)
    {
        ++state->calls;
        ++state->pending;
        co_await QCoro::sleepFor(std::chrono::milliseconds(5));
        --state->pending;
    }

    std::shared_ptr<SlowState> m_state;
};

using Start = std::function<void(MailStore &)>;

} // namespace

Q_DECLARE_METATYPE(Start)

class StoreCloseTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void closedWhileWaitingOnKeychain_data()
    {
        QTest::addColumn<Start>("start");
        QTest::addRow("start") << Start([](MailStore &store) { store.init(); });
        QTest::addRow("session expired") << Start([](MailStore &store) {
            store.expireSession(QStringLiteral("Session expired. Sign in again."));
        });
        QTest::addRow("remove saved mail") << Start([](MailStore &store) { store.forgetDevice(); });
        QTest::addRow("sign out") << Start([](MailStore &store) { store.logout(true); });
    }

    void closedWhileWaitingOnKeychain()
    {
        QFETCH(Start, start);
        QTemporaryDir data;
        StoreOptions options;
        options.dataDirectory = data.path();
        options.origins.production = QStringLiteral("http://127.0.0.1:9");
        auto state = std::make_shared<SlowState>();
        state->entries = {{QStringLiteral("server"), QStringLiteral("http://127.0.0.1:9")},
                          {QStringLiteral("token"), QStringLiteral("t")},
                          {QStringLiteral("email"), QStringLiteral("ann@pellmora.test")}};
        auto store = std::make_unique<MailStore>(std::make_unique<SlowVault>(state), options);
        start(*store);
        QTRY_VERIFY(state->pending > 0);
        store.reset();
        const int callsAtClose = state->calls;
        // The answer that was on its way arrives; nothing may follow it.
        QTRY_COMPARE(state->pending, 0);
        QCOMPARE(state->calls, callsAtClose);
    }
};

QTEST_MAIN(StoreCloseTest)
#include "tst_storeclose.moc"
