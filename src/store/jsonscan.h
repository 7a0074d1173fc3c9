#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QJsonValue>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

// One pass over JSON text that validates it and reports where things lie,
// without building values. What it accepts, QJsonDocument::fromJson reads
// too (it is the stricter of the two: numbers as RFC 8259 writes them, no
// byte-order mark, at most 1024 levels), so a value found here can always be
// built later from its bytes.
namespace JsonScan {

inline constexpr int kMaxDepth = 1024;

// A member of an object: its name's bytes between the quotes (escaped as
// written) and where its value lies.
struct Member
{
    QByteArrayView rawKey;
    bool keyEscaped = false;
    qsizetype valueBegin = 0;
    qsizetype valueEnd = 0;
    int tag = -1; // free for the reader (records keep the index of a known name here)
};

// The whole text is one JSON value, with white space around it.
bool validate(QByteArrayView text);

// Validates the value starting at `at` (after white space); returns the
// offset just past it, or -1.
qsizetype skipValue(QByteArrayView text, qsizetype at, int depth = 0);
qsizetype skipSpace(QByteArrayView text, qsizetype at);

// The members of the (already validated) object starting at `at`, in text
// order; fast, since it need not check anything again.
void membersOf(QByteArrayView text, qsizetype at, std::vector<Member> &out);
// End of the (already validated) value starting at `at`.
qsizetype endOfValue(QByteArrayView text, qsizetype at);

// A member's name as text (escapes resolved).
QString keyText(const Member &member);
// Its UTF-8 bytes, escapes resolved (the raw bytes when it has none).
QByteArray keyBytes(const Member &member);
bool keyIs(const Member &member, QStringView name);

// Values of already validated bytes, read as QJsonDocument reads them.
QJsonValue valueAt(QByteArrayView text, qsizetype begin, qsizetype end);
QString stringAt(QByteArrayView text, qsizetype begin, qsizetype end); // "" when not a string
// The time a text value holds (parseTimeMs), read without a copy when it is
// short plain ASCII; none when it is no text or does not parse.
std::optional<qint64> timeAt(QByteArrayView text, qsizetype begin, qsizetype end);
// The bytes between the quotes when the value is a string without escapes.
bool plainStringAt(QByteArrayView text, qsizetype begin, qsizetype end, QByteArrayView &inner);

// The top-level object of a text, validated in one pass. Each member named
// in `lists` whose value is an array hands every element to `element`
// (offset, end, members), which may refuse (return false) to fail the read.
// Other members are validated only. Later members of the same name win.
struct ListVisitor
{
    QStringView name;
    std::function<bool(qsizetype begin, qsizetype end, std::vector<Member> &members)> element;
    // What the member held, as last seen: 0 absent, 1 null, 2 array, 3 anything else.
    int kind = 0;
    // Called when a later member of the same name starts again.
    std::function<void()> restart;
};
// Text that arrives while it is scanned (read and decrypted meanwhile):
// arrival(at) waits for more of it, up to `at` where it can (all of it when
// `at` is past the end), and gives how many bytes have arrived, or -1 when
// the rest will not come.
using Arrival = std::function<qsizetype(qsizetype at)>;
// With `top`, the members of the top-level object are recorded too. With
// `arrival`, `text` is the whole extent, of which only what has arrived is
// read; lists' elements are handed over as they arrive.
bool scanObject(QByteArrayView text, std::vector<ListVisitor> &lists, std::vector<Member> *top = nullptr,
                const Arrival &arrival = {});

} // namespace JsonScan
