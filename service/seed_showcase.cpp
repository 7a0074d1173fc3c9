/*
 * Builds rich sample mail and inserts it into the hosted and Gmail mailboxes; the Fastmail mailbox
 * gets folders only. The helpers return finished pieces, namely PDF bytes, HTML pages and quoted
 * text, and touch neither the database nor any shared state. seedShowcase puts these into
 * NewMessage values and sends each through one local lambda, which dates it relative to a single
 * start time. Plain text and HTML of a message are written separately, so a change to a story,
 * price or name has to be made in both.
 */
#include "database.h"
#include "mailstore.h"
#include "seed.h"

using namespace Qt::StringLiterals;

namespace seed {

namespace {

// A one-page PDF with a few lines of text; offsets are computed so readers accept it.
QByteArray simplePdf(const QStringList &lines)
{
    // Sets a 12-point font, starts 56 points from the left and 780 up on a page 842 high, and
    // makes T* move down 16 points. The fourth line thus sits at 732. Nothing wraps or flows to a
    // second page, so keep lines short and few.
    QByteArray text = "BT /F1 12 Tf 56 780 Td 16 TL\n";
    for (const QString &line : lines) {
        // The font gets single-byte text, so characters outside Latin-1, such as an arrow, do not
        // survive this conversion.
        QByteArray escaped = line.toLatin1();
        // Parentheses delimit PDF strings and must be escaped. Backslashes go first; done last,
        // the replacement would double the ones just added before the parentheses and undo their
        // effect.
        escaped.replace('\\', "\\\\").replace('(', "\\(").replace(')', "\\)");
        text += '(' + escaped + ") Tj T*\n";
    }
    text += "ET\n";
    // An entry's position plus one is its object number, and references such as 4 0 R rely on
    // that. Inserting an object in the middle means renumbering them. The stream length is counted
    // in bytes, so text has to be complete before this list is built.
    const QList<QByteArray> objects{
            "<< /Type /Catalog /Pages 2 0 R >>",
            "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
            "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Contents 4 0 R"
            " /Resources << /Font << /F1 5 0 R >> >> >>",
            "<< /Length " + QByteArray::number(text.size()) + " >>\nstream\n" + text + "endstream",
            "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
    };
    QByteArray pdf = "%PDF-1.4\n";
    QList<qsizetype> offsets;
    for (qsizetype i = 0; i < objects.size(); ++i) {
        // Recorded before the object is appended, so it points at the object's first byte. The
        // first offset is 9, the length of the header line.
        offsets.append(pdf.size());
        pdf += QByteArray::number(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const qsizetype xref = pdf.size();
    // The table has one entry more than there are objects, because entry 0 is the head of the free
    // list. Five objects therefore give 0 6 here and a Size of 6 in the trailer.
    pdf += "xref\n0 " + QByteArray::number(objects.size() + 1) + "\n0000000000 65535 f \n";
    // The format demands entries of exactly 20 bytes: ten digits, a space, five digits, a space,
    // the letter n, a space and the newline. Offset 9 becomes 0000000009, and the space before the
    // newline must stay.
    for (const qsizetype offset : offsets)
        pdf += QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
    pdf += "trailer\n<< /Size " + QByteArray::number(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n"
           + QByteArray::number(xref) + "\n%%EOF\n";
    return pdf;
}

// Wraps a body in a complete HTML document. The title is escaped, but inner goes in as markup, so
// callers escape their own text.
QString page(const QString &title, const QString &inner)
{
    return u"<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>"_s + title.toHtmlEscaped()
           + u"</title></head>\n<body style=\"margin:0;background:#f4f1ec;font-family:Georgia,serif;color:#2b2b2b\">\n"_s
           + inner + u"\n</body></html>\n"_s;
}

// One third of the product row. The image argument serves as both the SVG file name and the last
// part of the shop link, so the two stay in step. Name and price are inserted as they are and must
// already be valid HTML; images has to end with a slash.
QString productCell(const QString &images, const QString &image, const QString &name, const QString &price)
{
    return u"<td width=\"33%\" style=\"padding:8px;vertical-align:top\"><img src=\""_s + images + image
           + u".svg\" width=\"180\" height=\"72\" alt=\""_s + name
           + u"\" style=\"display:block;border-radius:6px\"><p style=\"margin:6px 0 2px;font-weight:bold\">"_s + name
           + u"</p><p style=\"margin:0;color:#7a6a55\">"_s + price
           + u"</p><a href=\"https://harvest.example/shop/"_s + image
           + u"\" style=\"color:#b5542c\">Shop now</a></td>"_s;
}

// Lays the newsletter out with nested tables and inline styles, as mail programs often ignore
// style sheets. The fixed width of 600 matches the header picture, and the three product cells
// share one row.
QString newsletterHtml(const QString &images)
{
    const QString inner =
            u"<table role=\"presentation\" width=\"100%\" cellpadding=\"0\" cellspacing=\"0\"><tr><td align=\"center\">"
            "<table role=\"presentation\" width=\"600\" cellpadding=\"0\" cellspacing=\"0\" style=\"background:#ffffff\">"
            "<tr><td style=\"padding:18px 24px;font-size:13px;color:#7a6a55\">The Weekend Edition · No. 142"
            " · <a href=\"https://harvest.example/view\" style=\"color:#7a6a55\">View in browser</a></td></tr>"
            "<tr><td><img src=\""_s
            + images
            + u"autumn-markets.svg\" width=\"600\" height=\"240\" alt=\"Autumn markets\" style=\"display:block\"></td></tr>"
              "<tr><td style=\"padding:24px\"><h1 style=\"margin:0 0 8px;font-size:28px\">Autumn markets are back</h1>"
              "<p style=\"line-height:1.6\">Squash, pears and the first chestnuts: this week we visited three growers"
              " outside Lyon and brought back a soup that takes twenty minutes.</p>"
              "<p><a href=\"https://harvest.example/recipes/squash-soup\" style=\"background:#b5542c;color:#fff;"
              "padding:10px 18px;border-radius:4px;text-decoration:none\">Get the recipe</a></p></td></tr>"
              "<tr><td style=\"padding:0 16px\"><table role=\"presentation\" width=\"100%\"><tr>"_s
            + productCell(images, u"stoneware-bowl"_s, u"Stoneware bowl"_s, u"€24"_s)
            + productCell(images, u"linen-napkins"_s, u"Linen napkins (4)"_s, u"€32"_s)
            + productCell(images, u"chestnut-honey"_s, u"Chestnut honey"_s, u"€11"_s)
            + u"</tr></table></td></tr>"
              "<tr><td style=\"padding:24px;font-size:12px;color:#998877\">Harvest &amp; Co., 12 Rue des Halles, Lyon."
              " You receive this because you subscribed at harvest.example."
              " <a href=\"https://harvest.example/unsubscribe\" style=\"color:#998877\">Unsubscribe</a></td></tr>"
              "</table></td></tr></table>"_s;
    return page(u"The Weekend Edition"_s, inner);
}

// Builds the item rows first and then places them between the table head and the total. The total
// is fixed text, 39.00 + 4.50 + 10.00 = 53.50, so a changed price also needs a new total here, in
// the plain text and in the PDF.
QString receiptHtml()
{
    struct Line
    {
        QString item;
        QString price;
    };
    const QList<Line> lines{{u"Lyon Part-Dieu → Genève, 2nd class, seat 44"_s, u"€39.00"_s},
                            {u"Seat reservation"_s, u"€4.50"_s},
                            {u"Bicycle space"_s, u"€10.00"_s}};
    QString rows;
    for (const Line &line : lines)
        rows += u"<tr><td style=\"padding:8px 0;border-bottom:1px solid #eee\">"_s + line.item.toHtmlEscaped()
                + u"</td><td align=\"right\" style=\"padding:8px 0;border-bottom:1px solid #eee\">"_s + line.price
                + u"</td></tr>"_s;
    const QString inner =
            u"<table role=\"presentation\" width=\"560\" align=\"center\" style=\"background:#fff;margin:24px auto;"
            "padding:24px;font-family:Helvetica,Arial,sans-serif\"><tr><td>"
            "<h2 style=\"margin:0;color:#0b5394\">Nordlicht Rail</h2><p>Thanks for travelling with us, Alex."
            " Your tickets are attached as a PDF.</p>"
            "<table width=\"100%\" cellspacing=\"0\"><tr><th align=\"left\">Item</th><th align=\"right\">Price</th></tr>"_s
            + rows
            + u"<tr><td style=\"padding:8px 0\"><b>Total (incl. VAT 10%)</b></td><td align=\"right\"><b>€53.50</b></td></tr>"
              "</table><p style=\"font-size:12px;color:#666\">Order 48213 · Paid by card ending 4417 ·"
              " <a href=\"https://nordlicht-rail.example/orders/48213\">Manage booking</a></p></td></tr></table>"_s;
    return page(u"Your receipt"_s, inner);
}

// Prefixes each line as in a plain-text reply, with a bare > for empty lines to avoid trailing
// spaces. Quoting twice nests: "> 1." turns into "> > 1.". The result ends with a newline, and a
// text that itself ends with one gains a last bare > line.
QString quoted(const QString &text)
{
    QString out;
    for (const QString &line : text.split(u'\n'))
        out += (line.isEmpty() ? u">"_s : u"> "_s + line) + u'\n';
    return out;
}

// Turns blank lines into paragraph breaks and single newlines into line breaks. Escaping has to
// come before the br tags are added, or they would show up as text.
QString htmlParagraphs(const QString &text)
{
    QString out;
    for (const QString &block : text.split(u"\n\n"_s))
        out += u"<p>"_s + block.toHtmlEscaped().replace(u'\n', u"<br>"_s) + u"</p>"_s;
    return out;
}

// A digest well over 2 MB of HTML, like the large newsletters some senders write.
QString bigDigestHtml(const QString &images)
{
    QString rows;
    // Leaves room for the row that crosses the limit below, so the string need not be reallocated
    // and copied while it grows.
    rows.reserve(2'600'000);
    const QStringList regions{u"North"_s, u"South"_s, u"East"_s, u"West"_s, u"Central"_s};
    // The size ends the loop, not a row count. It counts UTF-16 units, and as UTF-8 needs at least
    // one byte for each of them, the encoded page exceeds 2.3 MB.
    for (int i = 1; rows.size() < 2'300'000; ++i) {
        // Contents follow from i alone, so each run gives the same rows for the same images
        // prefix. Row 1 gets the rising chart, South, 1000 + 37 = 1037 units and "in line with the
        // plan"; row 3 gets the rising chart, West, 1111 units and the restock note. Units stay
        // between 1000 and 9999.
        rows += u"<tr><td style=\"padding:6px;border-bottom:1px solid #ddd\"><img src=\""_s + images
                + (i % 2 ? u"chart-up.svg"_s : u"chart-flat.svg"_s)
                + u"\" width=\"60\" height=\"24\" alt=\"\"></td><td style=\"padding:6px;border-bottom:1px solid #ddd\">"
                  "Store "_s
                + QString::number(i) + u" · "_s + regions[i % regions.size()]
                + u"</td><td align=\"right\" style=\"padding:6px;border-bottom:1px solid #ddd\">"_s
                + QString::number(1000 + (i * 37) % 9000) + u" units</td><td style=\"padding:6px;border-bottom:1px solid"
                                                            " #ddd;color:#555\">Seasonal range performed "_s
                + (i % 3 ? u"in line with the plan"_s : u"above the plan; restock early"_s) + u".</td></tr>\n"_s;
    }
    return page(u"Annual digest"_s,
                u"<div style=\"max-width:760px;margin:auto;background:#fff;padding:24px\"><img src=\""_s + images
                        + u"annual-digest.svg\" width=\"600\" height=\"240\" alt=\"Annual digest\">"
                          "<h1>Every store, every region</h1><table width=\"100%\" cellspacing=\"0\">"_s
                        + rows + u"</table></div>"_s);
}

} // namespace

// Adds the folders first, then inserts the newsletter, the receipt, a three-part thread, the
// digest and the photo mail. It does not check for earlier showcase mail, so the caller decides
// whether it should run.
void seedShowcase(const ShowcaseBoxes &boxes, const QString &imageOrigin)
{
    // imageOrigin is expected without a trailing slash. The prefix ends with one because the
    // helpers append bare file names.
    const QString images = imageOrigin + u"/demo-images/"_s;
    // Read once and cut to whole seconds in UTC, so the gaps between messages are exact however
    // long the inserts take.
    const QDateTime now = QDateTime::fromSecsSinceEpoch(QDateTime::currentSecsSinceEpoch(), Qt::UTC);
    // Serves as an address and also as the mark of the user's own mail: the thread loop compares
    // senders with it to choose the folder.
    const QString me = u"Alex Morgan <"_s + boxes.hostedAddress + u'>';

    const QStringList hostedFolders{u"Receipts"_s, u"Travel"_s, u"Newsletters"_s, u"Projects/Offsite"_s};
    for (const QString &name : hostedFolders)
        mail::addFolder(boxes.hosted, name);
    for (const QString &name : {u"Receipts"_s, u"Family"_s, u"Trips/Kyoto"_s})
        mail::addFolder(boxes.gmail, name);
    for (const QString &name : {u"Work"_s, u"Receipts"_s, u"Archive 2025"_s})
        mail::addFolder(boxes.fastmail, name);

    // Takes the message by value, so the date is set on a copy and the caller's object stays
    // unchanged. A larger minutesAgo means older mail: 600 puts the digest ten hours back.
    auto insert = [&](mail::NewMessage m, int minutesAgo) {
        m.receivedAt = now.addSecs(-60 * minutesAgo);
        return mail::insertMessage(m);
    };

    // No folder is set here, nor for the receipt, digest and photos, so these messages go to the
    // default folder of NewMessage.
    mail::NewMessage newsletter;
    newsletter.mailboxId = boxes.hosted;
    newsletter.sender = u"Harvest & Co. <news@harvest.example>"_s;
    newsletter.recipients = boxes.hostedAddress;
    newsletter.subject = u"The Weekend Edition: autumn markets, a 20-minute soup, and three things for the table"_s;
    newsletter.body = u"Autumn markets are back. Squash, pears and the first chestnuts: this week we visited three growers"
                      " outside Lyon and brought back a soup that takes twenty minutes.\n\nGet the recipe:"
                      " https://harvest.example/recipes/squash-soup\n\nStoneware bowl €24 · Linen napkins (4) €32 ·"
                      " Chestnut honey €11"_s;
    newsletter.html = newsletterHtml(images);
    insert(newsletter, 25);

    mail::NewMessage receipt;
    receipt.mailboxId = boxes.hosted;
    receipt.sender = u"Nordlicht Rail <receipts@nordlicht-rail.example>"_s;
    receipt.recipients = boxes.hostedAddress;
    receipt.subject = u"Your receipt for order 48213 · Lyon → Genève"_s;
    receipt.body = u"Thanks for travelling with us, Alex. Your tickets are attached as a PDF.\n\n"
                   "Lyon Part-Dieu → Genève, 2nd class, seat 44  €39.00\nSeat reservation  €4.50\n"
                   "Bicycle space  €10.00\nTotal (incl. VAT 10%)  €53.50"_s;
    receipt.html = receiptHtml();
    receipt.isRead = true;
    // The ticket text spells the route with -> and without accents, since simplePdf cannot carry
    // the arrow used in the mail itself.
    receipt.attachments = {
            {u"Nordlicht-ticket-48213.pdf"_s, u"application/pdf"_s,
             simplePdf({u"Nordlicht Rail - Ticket 48213"_s, u"Lyon Part-Dieu -> Geneve, 2nd class, seat 44"_s,
                        u"Passenger: Alex Morgan"_s, u"Total paid: EUR 53.50"_s})}};
    insert(receipt, 95);

    // A thread with quoted replies, as mail programs write them.
    const QString thread = u"t-showcase-offsite"_s;
    const QString first = u"Hi Alex,\n\nI narrowed the offsite venues down to three. Prices are per person per day,"
                          " with lunch.\n\n1. Maison Verte, Annecy - €180\n2. Les Tanneurs, Lyon - €145\n"
                          "3. Chalet Lumière, Chamonix - €210\n\nThe sheet is attached. Can you pick by Friday?\n\nLina"_s;
    const QString second = u"Thanks Lina! Les Tanneurs looks best for the train connections. Do they have a room for"
                           " 24 with a projector?\n\nAlex"_s;
    const QString third = u"They do: the Atelier room, 30 seats, projector and two whiteboards. I'll hold it for"
                          " 14-15 May.\n\nLina"_s;
    const QString lina = u"Lina Haddad <lina.haddad@northwind.example>"_s;
    const QString header1 = u"On Tue, Lina Haddad <lina.haddad@northwind.example> wrote:"_s;
    const QString header2 = u"On Tue, Alex Morgan <"_s + boxes.hostedAddress + u"> wrote:"_s;
    // One message of the thread. An empty quote marks the opening mail and makes quoteHeader
    // irrelevant; sheet adds the CSV attachment.
    struct Step
    {
        QString from, to, subject, text, quote, quoteHeader;
        bool read;
        int minutesAgo;
        bool sheet;
    };
    // Oldest first, at 300, 200 and 40 minutes ago. The quote of the last step rebuilds the
    // complete plain-text body of the second message, its own quote included, so the first mail
    // appears there two levels deep. Only that last message is unread.
    const QList<Step> steps{
            {lina, me, u"Offsite venue shortlist"_s, first, QString(), QString(), true, 300, true},
            {me, lina, u"Re: Offsite venue shortlist"_s, second, first, header1, true, 200, false},
            {lina, me, u"Re: Offsite venue shortlist"_s, third, second + u"\n\n"_s + header1 + u'\n' + quoted(first),
             header2, false, 40, false},
    };
    for (const Step &step : steps) {
        mail::NewMessage m;
        m.mailboxId = boxes.hosted;
        m.folder = step.from == me ? u"sent"_s : u"inbox"_s;
        m.sender = step.from;
        m.recipients = step.to;
        m.subject = step.subject;
        m.thread = thread;
        m.isRead = step.read;
        // The body quotes with > signs, while the HTML part below puts the same quote in a
        // blockquote. In the third message, the inner > signs remain visible text inside that
        // block, because htmlParagraphs escapes them.
        m.body = step.quote.isEmpty() ? step.text : step.text + u"\n\n"_s + step.quoteHeader + u'\n' + quoted(step.quote);
        m.html = u"<div style=\"font-family:sans-serif\">"_s + htmlParagraphs(step.text);
        if (!step.quote.isEmpty())
            m.html += u"<p>"_s + step.quoteHeader.toHtmlEscaped()
                      + u"</p><blockquote style=\"margin:0 0 0 .8ex;border-left:2px solid #ccc;padding-left:1ex\">"_s
                      + htmlParagraphs(step.quote) + u"</blockquote>"_s;
        m.html += u"</div>"_s;
        if (step.sheet)
            m.attachments = {{u"venue-shortlist.csv"_s, u"text/csv"_s,
                              QByteArrayLiteral("venue,city,price_eur,seats\nMaison Verte,Annecy,180,28\n"
                                                "Les Tanneurs,Lyon,145,30\nChalet Lumière,Chamonix,210,22\n")}};
        insert(m, step.minutesAgo);
    }

    mail::NewMessage digest;
    digest.mailboxId = boxes.hosted;
    digest.sender = u"Retail Insights <digest@insights.example>"_s;
    digest.recipients = boxes.hostedAddress;
    digest.subject = u"Annual digest 2026: every store, every region (full edition)"_s;
    digest.body = u"The full edition of this year's digest lists every store by region, with units sold and notes."
                  " Open it in a mail program that shows HTML."_s;
    // The plain body only points to the HTML part, so the bulk of this message is in html alone.
    digest.html = bigDigestHtml(images);
    digest.isRead = true;
    insert(digest, 600);

    // Mail in the mailbox that was connected with read and send rights only.
    mail::NewMessage photos;
    photos.mailboxId = boxes.gmail;
    photos.sender = u"Yuki Tanaka <yuki.tanaka@example.jp>"_s;
    photos.recipients = boxes.gmailAddress;
    photos.subject = u"Photos from Kyoto 📷"_s;
    photos.body = u"Alex, here are my favourites from the temple walk. The full album is on its way.\n\nYuki"_s;
    // A bare fragment, like the thread's HTML and unlike the pages made by page(). The pictures
    // are linked through the images prefix and are not attached; the only attachment is the
    // itinerary.
    photos.html = u"<div style=\"font-family:sans-serif\"><p>Alex, here are my favourites from the temple walk."
                  " The full album is on its way.</p><p><img src=\""_s
                  + images + u"kyoto-temple-walk.svg\" width=\"600\" height=\"240\" alt=\"Temple walk\"></p><p><img src=\""_s
                  + images
                  + u"kyoto-bamboo-grove.svg\" width=\"600\" height=\"240\" alt=\"Bamboo grove\"></p><p>Yuki</p></div>"_s;
    photos.attachments = {{u"itinerary Kyoto – day 2.txt"_s, u"text/plain"_s,
                           QByteArrayLiteral("09:00 Fushimi Inari\n12:30 Lunch at Nishiki market\n"
                                             "15:00 Arashiyama bamboo grove\n")}};
    insert(photos, 70);
}

} // namespace seed
