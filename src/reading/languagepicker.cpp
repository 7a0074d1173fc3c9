/*
 * Builds a modal list of languages, lets the user pick one or star favourites, and hands the pick
 * back through a coroutine. pickLanguage opens the dialog and waits; a click or key on a row
 * stores its language and accepts the dialog, and the accepted signal copies it out. The stars
 * take another path: they write to the mail store, and the store's change signal leads back to
 * refresh, which rebuilds the rows from what the store now says. The rows are therefore a picture
 * of the store, drawn again only when the favourites or the default language differ from those
 * last shown.
 */
#include "languagepicker.h"

#include "accessibility.h"
#include "clearlayout.h"
#include "awaitdialog.h"
#include "homewidgets.h"
#include "mailstore.h"
#include "organize.h"
#include "plaintext.h"
#include "readerparts.h"
#include "preferences.h"
#include "textscale.h"
#include "theme.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace {

// A row that closes the picker with its language when clicked.
class LanguageRow : public QWidget
{
public:
    // The callback may close the dialog, so the handlers below touch nothing of the row once it
    // has run.
    LanguageRow(std::function<void()> chosen, QWidget *parent)
        : QWidget(parent)
        , m_chosen(std::move(chosen))
    {
        setCursor(Qt::PointingHandCursor);
        // Plain widgets are not repainted when the pointer enters or leaves; with this attribute
        // they are, and the tint in paintEvent follows the pointer.
        setAttribute(Qt::WA_Hover);
        setFocusPolicy(Qt::TabFocus);
        Accessibility::setRole(this, QAccessible::Button);
    }

protected:
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        // A press dragged off the row before the release chooses nothing. Clicks on the star are
        // taken by the star's own button and do not arrive here.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
            m_chosen();
    }
    void keyPressEvent(QKeyEvent *event) override
    {
        const int key = event->key();
        // These keys stop here: passed on, Return would reach QDialog, which presses its default
        // button with it. Other keys go to the base class, so Escape still closes the dialog.
        if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space) {
            m_chosen();
            return;
        }
        QWidget::keyPressEvent(event);
    }
    void paintEvent(QPaintEvent *) override
    {
        if (!underMouse() && !hasFocus())
            return;
        QPainter p(this);
        if (underMouse())
            p.fillRect(rect(), hoverTint());
        if (hasFocus())
            paintFocusRing(p, rect(), 4);
    }

private:
    std::function<void()> m_chosen;
};

} // namespace

QIcon starIcon(bool filled, const QColor &colour)
{
    QIcon icon;
    // Two sizes let the icon serve normal and double-density screens without scaling one bitmap.
    for (const int size : {18, 36}) {
        QPixmap pixmap(size, size);
        pixmap.fill(Qt::transparent);
        QPainter p(&pixmap);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath star;
        // A star reaches less far below its centre than above it, so the centre sits slightly low
        // to balance the margins. At size 18 it is (9, 9.54).
        const QPointF centre(size / 2.0, size / 2.0 + size * 0.03);
        // Ten points, 36 degrees apart from straight up, alternate between the tips and the
        // notches. At size 18 the radii are 8.28 and 3.6, so the first tip lands at (9, 1.26).
        for (int i = 0; i < 10; ++i) {
            const double radius = (i % 2 == 0 ? 0.46 : 0.2) * size;
            const double angle = -M_PI / 2 + i * M_PI / 5;
            const QPointF point(centre.x() + radius * std::cos(angle), centre.y() + radius * std::sin(angle));
            if (i == 0)
                star.moveTo(point);
            else
                star.lineTo(point);
        }
        star.closeSubpath();
        // The outline is drawn for the filled star too, so both forms have the same outer size;
        // its width grows with the icon, about 1.3 at 18 and 2.6 at 36.
        p.setPen(QPen(colour, size / 14.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(filled ? QBrush(colour) : QBrush(Qt::NoBrush));
        p.drawPath(star);
        icon.addPixmap(pixmap);
    }
    return icon;
}

LanguagePicker::LanguagePicker(MailStore *store, const QString &title, QWidget *parent)
    : QDialog(parent)
    , m_store(store)
{
    setObjectName(QStringLiteral("languagePicker"));
    setWindowTitle(title);
    setWindowModality(Qt::WindowModal);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(20, 18, 20, 14);
    column->setSpacing(10);
    auto *heading = plainLabel(title, this);
    heading->setObjectName(QStringLiteral("pickerTitle"));
    heading->setFont(readingFont(18, QFont::Bold));
    column->addWidget(heading);
    auto *scroll = new QScrollArea(this);
    scroll->setFixedSize(textSized(340), 420);
    // refresh works through this layout and its parent widget, so it must be set before the first
    // call below.
    m_rows = scrolledRows(scroll);
    column->addWidget(scroll);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto *cancel = new QPushButton(tr("Cancel"), this);
    cancel->setObjectName(QStringLiteral("cancelButton"));
    cancel->setProperty("kind", QStringLiteral("text"));
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    buttons->addWidget(cancel);
    column->addLayout(buttons);
    connect(store, &MailStore::changed, this, &LanguagePicker::refresh);
    refresh();
    // The keyboard starts on the first language, as the eye does.
    if (QWidget *first = m_rows->parentWidget()->findChild<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
        first->setFocus(Qt::OtherFocusReason);
}

void LanguagePicker::refresh()
{
    // The store announces every sync; rebuilding then would throw the list
    // back to its top under the user's scrolling.
    const QStringList favourites = Organizing::favouriteLanguages(*m_store);
    const QString preferred = Organizing::translateTo(*m_store);
    // m_shown is empty until the first call, so the constructor's call does build the rows.
    if (m_shown && m_shown->first == favourites && m_shown->second == preferred)
        return;
    m_shown = std::pair(favourites, preferred);
    // A star pressed from the keyboard moves its row: the focus goes with it.
    QString focusedRow;
    bool focusedStar = false;
    QWidget *content = m_rows->parentWidget();
    // Walks up from the focused widget to the list, before the rows are cleared. A star lies
    // inside its row, so from a star the walk meets both names and remembers both; from a row it
    // finds just the row. Focus outside the list, or none at all, leaves focusedRow empty.
    for (QWidget *w = QApplication::focusWidget(); w && content->isAncestorOf(w); w = w->parentWidget()) {
        if (w->objectName() == u"star")
            focusedStar = true;
        if (w->objectName().startsWith(u"language:")) {
            focusedRow = w->objectName();
            break;
        }
    }
    clearLayoutLater(m_rows);
    // Favourites keep the store's order and the rest keep the built-in order. With favourites ja,
    // de and built-ins de, en, fr, ja the rows are ja, de, en, fr.
    QStringList languages = favourites;
    for (const QString &language : builtInLanguages())
        if (!favourites.contains(language))
            languages.append(language);
    for (const QString &language : std::as_const(languages)) {
        QPointer<LanguagePicker> self(this);
        auto *row = new LanguageRow(
            [self, language] {
                if (!self)
                    return;
                // The choice must be set before accept, whose signal makes pickLanguage read it.
                self->m_choice = language;
                self->accept();
            },
            content);
        // The name carries the language so that the next refresh can find this row again by it,
        // wherever it has moved.
        row->setObjectName(QStringLiteral("language:") + language);
        auto *line = new QHBoxLayout(row);
        line->setContentsMargins(12, 6, 6, 6);
        auto *names = new QVBoxLayout;
        names->setSpacing(0);
        auto *name = plainLabel(languageName(language), row);
        name->setFont(readingFont(14));
        names->addWidget(name);
        if (language == preferred) {
            auto *mark = new QLabel(tr("Default"), row);
            mark->setFont(readingFont(11.5));
            mark->setProperty("tone", QStringLiteral("brand"));
            names->addWidget(mark);
        }
        line->addLayout(names, 1);
        const bool favourite = favourites.contains(language);
        auto *star = new QToolButton(row);
        star->setObjectName(QStringLiteral("star"));
        star->setAutoRaise(true);
        star->setIcon(starIcon(favourite, favourite ? brand() : faint()));
        star->setToolTip(favourite ? tr("Remove from favourites") : tr("Add to favourites"));
        star->setAccessibleName(favourite ? tr("Remove %1 from favourites").arg(languageName(language))
                                          : tr("Add %1 to favourites").arg(languageName(language)));
        row->setAccessibleName(languageName(language));
        if (language == preferred)
            row->setAccessibleDescription(tr("Default"));
        MailStore *store = m_store;
        // The inner lambda captures nothing and takes its values as parameters, because a
        // coroutine keeps parameters in its own frame. Captures would belong to the click handler,
        // which can go with its star when the rows are rebuilt while the store is still working.
        // An exception ends in the catch, and the star keeps its look, since only refresh redraws
        // it.
        connect(star, &QToolButton::clicked, this, [store, language] {
            [](MailStore *store, QString language) -> QCoro::Task<void> {
                try {
                    co_await Organizing::toggleFavouriteLanguage(store, language);
                } catch (...) {
                }
            }(store, language);
        });
        line->addWidget(star);
        m_rows->addWidget(row);
        // The row is already in the layout here, and only the one that held the focus matches.
        // Stars share one object name, so the row's name decides and focusedStar picks the part.
        if (row->objectName() == focusedRow)
            (focusedStar ? static_cast<QWidget *>(star) : row)->setFocus(Qt::OtherFocusReason);
    }
    // Takes up the spare height, so a short list stays packed at the top.
    m_rows->addStretch(1);
}

// The title is taken by value because the coroutine outlives the caller's expression.
QCoro::Task<std::optional<QString>> pickLanguage(QWidget *parent, MailStore *store, QString title)
{
    if (title.isEmpty())
        title = LanguagePicker::tr("Translate to");
    auto *picker = new LanguagePicker(store, title, parent);
    // Held jointly by the coroutine and the handler, so the result can be read after the wait
    // without touching the picker. Cancelling leaves it empty.
    auto choice = std::make_shared<std::optional<QString>>();
    QObject::connect(picker, &QDialog::accepted, picker, [picker, choice] { *choice = picker->choice(); });
    co_await awaitDialog(picker);
    co_return *choice;
}
