// Writes the cache over and over until it is killed; tst_cache kills it at
// random moments and checks that the file always holds one whole snapshot.
// It runs the very steps of a store's cache write (snapshot, seal, durable
// replace) without the rest of the app, so that it starts in milliseconds.
// Usage: cachewriter <data folder> <cache key, Base64>
#include "cachecipher.h"
#include "cachefile.h"

#include <QCoreApplication>

#include <cstdio>

namespace {

constexpr int kMessages = 2000;

CacheSnapshot snapshotOf(int generation)
{
    RecordList messages;
    for (int i = 0; i < kMessages; ++i) {
        QJsonObject message;
        message.insert(QStringLiteral("id"), kMessages - i);
        message.insert(QStringLiteral("generation"), generation);
        message.insert(QStringLiteral("subject"), QStringLiteral("Message %1 of generation %2").arg(i).arg(generation));
        messages.append(Record(message));
    }
    QJsonObject box;
    box.insert(QStringLiteral("id"), 1);
    box.insert(QStringLiteral("generation"), generation);
    QJsonObject draft;
    draft.insert(QStringLiteral("id"), QStringLiteral("draft"));
    draft.insert(QStringLiteral("generation"), generation);
    return CacheSnapshot::of(RecordList{Record(box)}, messages, RecordList{Record(draft)});
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 3)
        return 2;
    const QString path = QString::fromLocal8Bit(argv[1]) + QStringLiteral("/mail-cache.v1");
    const QByteArray key = QByteArray::fromBase64(argv[2]);
    for (int generation = 1;; ++generation) {
        if (!replaceFileDurably(path, sealCache(key, snapshotOf(generation))))
            return 1;
        // One line per finished write, so the test can kill it after a later one.
        std::printf("%d\n", generation);
        std::fflush(stdout);
    }
}
