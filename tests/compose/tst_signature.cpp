// Signature blocks in new bodies and their exchange when From changes.
#include "compose/composebody.h"
#include "compose/signature.h"
#include "composefixture.h"

#include <QTest>
#include <QTextCursor>
#include <QTextDocument>

using namespace Qt::StringLiterals;

// Follows a signature from the mailbox record into the message body. A new body gets its block
// above the quote, and a change of sender is worked out on plain text as an optional edit. That
// edit is then applied twice, once to the string and once to a rich text document, and both must
// give the same text. A missing edit means that the body has to stay as it is.
class TestSignature : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void blocks_data()
    {
        QTest::addColumn<QString>("signature");
        QTest::addColumn<QString>("body");
        QTest::addColumn<QString>("start");
        QTest::newRow("blank signature leaves the body") << u"  \n \n"_s << u"Hi"_s << u"Hi"_s;
        // Blank space around the signature is trimmed, while its inner line feed stays. Two line
        // feeds in front leave room to type above the "-- " line.
        QTest::newRow("new message") << u"\n  Ann\nCo \n\n"_s << u""_s << u"\n\n-- \nAnn\nCo"_s;
        // The block goes in front of the whole body, so the body's own two line feeds separate it
        // from the quote.
        QTest::newRow("above the quote") << u"Ann"_s << u"\n\n____\nFrom: x"_s << u"\n\n-- \nAnn\n\n____\nFrom: x"_s;
    }
    void blocks()
    {
        QFETCH(QString, signature);
        QFETCH(QString, body);
        QFETCH(QString, start);
        QCOMPARE(withSignature(body, signature), start);
    }

    void signatureFor()
    {
        auto store = makeStore();
        store->mailboxes = {mailbox(u"1"_s, u"a@x.com"_s, u"Ann"_s),
                            Record(QJsonObject{{u"id"_s, 2}, {u"address"_s, u"b@x.com"_s}, {u"signature"_s, u"Bo"_s}})};
        QCOMPARE(Signatures::signatureFor(*store, u"1"_s), u"Ann"_s);
        QCOMPARE(Signatures::signatureFor(*store, u"2"_s), u"Bo"_s); // numeric id compared as text
        QCOMPARE(Signatures::signatureFor(*store, u"3"_s), u""_s);
    }

    void swap_data()
    {
        QTest::addColumn<QString>("plain");
        QTest::addColumn<QString>("current");
        QTest::addColumn<QString>("next");
        QTest::addColumn<bool>("draft");
        QTest::addColumn<QString>("result"); // empty: no change
        const QString ann = signatureBlock(u"Ann"_s), bo = signatureBlock(u"Bo"_s);
        QTest::newRow("replaced in place") << u"\n\nhello\n"_s + ann + u"\n\n__quote__"_s << ann << bo << false
                                           << u"\n\nhello\n"_s + bo + u"\n\n__quote__"_s;
        QTest::newRow("only the first occurrence") << ann + u"\n"_s + ann << ann << bo << false << bo + u"\n"_s + ann;
        // Only the block itself is cut out. The line feeds before and after it remain, which
        // leaves three in a row.
        QTest::newRow("removed when the new one is blank") << u"\n\n"_s + ann + u"\nq"_s << ann << u""_s << false
                                                           << u"\n\n\nq"_s;
        // The current block no longer occurs word for word, so there is nothing to replace, and no
        // second signature is added either.
        QTest::newRow("edited by the user: left alone") << u"\n\n-- \nA.nn"_s << ann << bo << false << u""_s;
        QTest::newRow("same block: nothing") << u"\n\n"_s + ann << ann << ann << false << u""_s;
        // The new block goes behind the two leading line feeds and brings one line feed of its
        // own, so the quote begins on a new line.
        QTest::newRow("inserted after two leading line feeds") << u"\n\nquote"_s << u""_s << bo << false
                                                               << u"\n\n"_s + bo + u"\nquote"_s;
        // Without two leading line feeds the edit starts at position 0 and brings them along,
        // which puts the signature above the typed text.
        QTest::newRow("inserted at the start") << u"typed"_s << u""_s << bo << false << u"\n\n"_s + bo + u"\ntyped"_s;
        QTest::newRow("a continued draft is never changed") << u"\n\nquote"_s << u""_s << bo << true << u""_s;
    }
    void swap()
    {
        QFETCH(QString, plain);
        QFETCH(QString, current);
        QFETCH(QString, next);
        QFETCH(bool, draft);
        QFETCH(QString, result);
        const std::optional<SignatureEdit> edit = signatureSwap(plain, current, next, draft);
        QCOMPARE(edit.has_value(), !result.isEmpty());
        if (!edit)
            return;
        QCOMPARE(edit->block, next);
        QCOMPARE(applied(plain, *edit), result);

        // The same edit on the editor's document keeps the user's formatting around it.
        QTextDocument document;
        setPlainBody(document, plain);
        QTextCursor bold(&document);
        QTextCharFormat strong;
        strong.setFontWeight(QFont::Bold);
        bold.movePosition(QTextCursor::End);
        // The bold mark is added after the edit was worked out on the plain text. It stands at the
        // very end, so the positions in the edit still fit the document.
        bold.insertText(u"!"_s, strong);
        applySignatureEdit(document, *edit);
        QCOMPARE(document.toPlainText(), result + u"!"_s);
        QVERIFY(htmlBody(document).endsWith(u"<strong>!</strong></p>"_s));
        // The inserted block must not take on the bold format of text elsewhere in the document.
        QVERIFY(!htmlBody(document).contains(u"<strong>-- "_s));
    }
};

QTEST_MAIN(TestSignature)
#include "tst_signature.moc"
