/*
 * Draws a dimming overlay over its host, with a search field above a list, and turns typed text
 * into a ranked choice. A change of the text goes to CommandPalette::filter(), which has the model
 * score its entries with Fuzzy and then makes the first row current. Arrow and page keys are
 * caught on their way to the field and move the current row; Enter or a click leads to run(),
 * which closes the palette before it emits chosen(). The model ties entries, prepared texts and
 * shown rows together by index, and the delegate scores again while painting to learn which
 * characters are bold.
 */
#include "commandpalette.h"

#include "homewidgets.h"
#include "taborder.h"
#include "textscale.h"
#include "theme.h"
#include "windowshade.h"

#include <QApplication>
#include <QFrame>
#include <QGraphicsDropShadowEffect>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

#include <algorithm>
#include <numeric>

namespace {

// The list shows at most this many rows at once; further matches are reached by scrolling.
constexpr int kShownRows = 9;
// The panel's top in a tall host; place() moves it up where the host is under 640 high.
constexpr int kTop = 64;

// A row and the field hold text: they grow with it.
int rowHeight()
{
    // The delegate's size hint, place() and the page step in eventFilter() must count in the same
    // height, or the list would be cut in the middle of a row.
    return textSized(38);
}

int fieldHeight()
{
    return textSized(52);
}

// A row: the label with the matched characters bold, the detail muted after
// it, the keys at the right. All of it drawn as plain text.
class PaletteDelegate : public QStyledItemDelegate
{
public:
    PaletteDelegate(PaletteModel *model, QObject *parent)
        : QStyledItemDelegate(parent)
        , m_model(model)
    {
    }

    QSize sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const override { return {0, rowHeight()}; }

    void paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        // The row is a place in the shown order, which entryAt() maps to the entry behind it.
        const PaletteEntry &entry = m_model->entryAt(index.row());
        const QRect row = option.rect.adjusted(6, 1, -6, -1);
        p->save();
        p->setRenderHint(QPainter::Antialiasing);
        if (option.state & QStyle::State_Selected) {
            p->setPen(Qt::NoPen);
            p->setBrush(selection());
            p->drawRoundedRect(row, 6, 6);
        } else if (option.state & QStyle::State_MouseOver) {
            p->setPen(Qt::NoPen);
            p->setBrush(hoverTint());
            p->drawRoundedRect(row, 6, 6);
        }

        // Laid out from the right: the key chip takes its width first and moves `right` before it,
        // so the text cannot run under the keys.
        int right = row.right() - 12;
        if (!entry.keys.isEmpty()) {
            const QFont font = homeFont(11.5);
            const int width = QFontMetrics(font).horizontalAdvance(entry.keys) + 14;
            const int chipHeight = textSized(20);
            const QRect chip(right - width, row.center().y() - chipHeight / 2, width, chipHeight);
            p->setPen(line());
            p->setBrush(Qt::NoBrush);
            p->drawRoundedRect(QRectF(chip).adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
            p->setFont(font);
            p->setPen(sub());
            p->drawText(chip, Qt::AlignCenter, entry.keys);
            right = chip.left() - 12;
        }

        Fuzzy::Positions matched;
        // Scored again just for the positions. They come in ascending order, which the binary
        // search in drawMarked() needs, and they count through label, gap and detail as one text.
        if (!m_model->query().isEmpty())
            Fuzzy::score(m_model->textAt(index.row()), m_model->query(), &matched);
        int x = row.left() + 12;
        // Beside a detail the label may take two thirds of the room, but at least 40 pixels: from
        // x = 20 to right = 320 it is cut at 220.
        const int labelRight = entry.detail.isEmpty() ? right : std::max(x + 40, x + (right - x) * 2 / 3);
        x = drawMarked(p, entry.label, 0, matched, x, labelRight, row, homeFont(13.5), ink());
        // The offset is the label plus the gap of two that Fuzzy::prepare() puts in: behind a
        // label of 5 characters, the detail's first is place 7. The detail follows where the label
        // really ended, and is left out when 12 pixels or fewer would remain for it.
        if (!entry.detail.isEmpty() && x + 24 < right)
            drawMarked(p, entry.detail, entry.label.size() + 2, matched, x + 12, right, row, homeFont(12), sub());
        p->restore();
    }

private:
    // Draws `text` from `left`, cut with an ellipsis at `limit`; characters
    // whose place (plus `offset`) is in `matched` are bold. Returns where it ended.
    static int drawMarked(QPainter *p, const QString &text, qsizetype offset, const Fuzzy::Positions &matched,
                          int left, int limit, const QRect &row, const QFont &regular, const QColor &colour)
    {
        QFont bold = regular;
        bold.setWeight(QFont::Bold);
        const QFontMetrics plainMetrics(regular);
        const QFontMetrics boldMetrics(bold);
        const QString ellipsis = QStringLiteral("…");
        p->setPen(colour);
        const auto isMatched = [&](qsizetype at) {
            return std::binary_search(matched.begin(), matched.end(), offset + at);
        };
        int x = left;
        qsizetype i = 0;
        while (i < text.size()) {
            // Text is drawn in runs of one weight, each measured in its own font, since bold and
            // regular characters differ in width.
            const bool isBold = isMatched(i);
            qsizetype j = i + 1;
            // A run ends where boldness changes; a surrogate pair stays whole.
            while (j < text.size() && (text[j].isLowSurrogate() || isMatched(j) == isBold))
                ++j;
            const QString run = text.mid(i, j - i);
            const QFontMetrics &metrics = isBold ? boldMetrics : plainMetrics;
            const int width = metrics.horizontalAdvance(run);
            p->setFont(isBold ? bold : regular);
            if (x + width > limit) {
                // The first run that does not fit is elided into the room left and ends the
                // drawing. Returning `limit` tells the caller that the text used its whole share.
                const QString cut = metrics.elidedText(run, Qt::ElideRight, std::max(0, limit - x));
                p->drawText(QRect(x, row.top(), std::max(0, limit - x), row.height()), Qt::AlignVCenter | Qt::AlignLeft,
                            cut.isEmpty() ? ellipsis : cut);
                return limit;
            }
            p->drawText(QRect(x, row.top(), width + 1, row.height()), Qt::AlignVCenter | Qt::AlignLeft, run);
            x += width;
            i = j;
        }
        return x;
    }

    PaletteModel *m_model;
};

} // namespace

// Builds m_texts in the order of m_entries, so that one index serves both, and starts m_rows as 0,
// 1, 2 and so on. The reset makes a view drop its current index, which is why refresh() notes the
// entry beforehand.
void PaletteModel::setEntries(QList<PaletteEntry> entries)
{
    beginResetModel();
    m_entries = std::move(entries);
    //: A palette entry: its label, what it is.
    m_labelAndDetail = tr("%1, %2");
    m_texts.clear();
    m_texts.reserve(m_entries.size());
    for (const PaletteEntry &entry : std::as_const(m_entries))
        m_texts.append(Fuzzy::prepare(entry.label, entry.detail));
    m_rows.resize(m_entries.size());
    std::iota(m_rows.begin(), m_rows.end(), 0);
    // Without this, filter() would take the same text as no change after a refill, and the list
    // would go on showing entries that do not match.
    m_query.clear();
    endResetModel();
}

void PaletteModel::filter(const QString &typed)
{
    const QString folded = Fuzzy::query(typed);
    // The folded query has neither spaces nor case, so typing a space stops here and the view is
    // not reset.
    if (folded == m_query)
        return;
    beginResetModel();
    // A longer query only ever keeps fewer: the last matches are enough to search.
    const bool narrowing = !m_query.isEmpty() && folded.startsWith(m_query);
    QList<int> candidates;
    // After "in", typing "inb" scores just the rows kept for "in"; going back to "i" starts again
    // from the full list. The move empties m_rows of meaning, so both branches further down fill
    // it again.
    if (narrowing) {
        candidates = std::move(m_rows);
    } else {
        candidates.resize(m_entries.size());
        std::iota(candidates.begin(), candidates.end(), 0);
    }
    m_query = folded;
    if (folded.isEmpty()) {
        m_rows = std::move(candidates);
    } else {
        struct Scored
        {
            int score;
            int entry;
        };
        QList<Scored> scored;
        scored.reserve(candidates.size());
        // A score of 0 means no match; a match gets at least 1, however poor.
        for (const int entry : std::as_const(candidates))
            if (const int points = Fuzzy::score(m_texts[entry], folded); points > 0)
                scored.append({points, entry});
        // Equal scores keep the order of the entries. std::sort is not stable and narrowed
        // candidates arrive in score order, so without the second key ties could change places
        // from one letter to the next.
        std::sort(scored.begin(), scored.end(), [](const Scored &a, const Scored &b) {
            return a.score != b.score ? a.score > b.score : a.entry < b.entry;
        });
        m_rows.clear();
        m_rows.reserve(scored.size());
        for (const Scored &s : std::as_const(scored))
            m_rows.append(s.entry);
    }
    endResetModel();
}

int PaletteModel::rowCount(const QModelIndex &parent) const
{
    // A flat list: rows have no children.
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant PaletteModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const PaletteEntry &entry = entryAt(index.row());
    // Text for the view and for screen readers; the delegate paints from entryAt() instead. Both
    // parts go into one arg() call, so a "%2" inside a label is not replaced by the detail.
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole)
        return entry.detail.isEmpty() ? entry.label : m_labelAndDetail.arg(entry.label, entry.detail);
    return {};
}

CommandPalette::CommandPalette(QWidget *host)
    : QWidget(host)
{
    setObjectName(QStringLiteral("commandPalette"));
    // Hidden until open(), or it would appear together with the host.
    hide();

    m_panel = new QFrame(this);
    m_panel->setObjectName(QStringLiteral("palettePanel"));
    m_panel->setAttribute(Qt::WA_StyledBackground);
    m_panel->setStyleSheet(scaledFontSizes(
            QStringLiteral("QFrame#palettePanel { background: %1; border: 1px solid %2; border-radius: 10px; }"
                           "QLineEdit#paletteField { border: none; border-bottom: 2px solid transparent;"
                           " background: transparent; padding: 0px 16px; font-size: 15px; }"
                           "QLineEdit#paletteField:focus { border-bottom-color: %3; }"
                           "QListView#paletteList { border: none; background: transparent; }")
                    .arg(surface().name(), line().name(), brand().name())));
    auto *shadow = new QGraphicsDropShadowEffect(m_panel);
    shadow->setBlurRadius(32);
    shadow->setOffset(0, 6);
    shadow->setColor(QColor(0, 0, 0, 90));
    m_panel->setGraphicsEffect(shadow);

    auto *column = new QVBoxLayout(m_panel);
    // place() counts these margins, the rule and the spacing again as 9, 1 and 6, so they have to
    // change together.
    column->setContentsMargins(1, 1, 1, 8);
    column->setSpacing(0);
    m_field = new QLineEdit(m_panel);
    m_field->setObjectName(QStringLiteral("paletteField"));
    m_field->setPlaceholderText(tr("Type a command, a view, an account or a folder"));
    m_field->setAccessibleName(tr("Command palette"));
    m_field->setFixedHeight(fieldHeight());
    m_field->setMaxLength(200);
    column->addWidget(m_field);
    auto *rule = new QFrame(m_panel);
    rule->setFrameShape(QFrame::HLine);
    column->addWidget(rule);
    column->addSpacing(6);

    m_model = new PaletteModel(this);
    m_list = new QListView(m_panel);
    m_list->setObjectName(QStringLiteral("paletteList"));
    m_list->setAccessibleName(tr("Commands"));
    // Comes before the connection to selectionModel() below, because setModel() gives the view a
    // new selection model.
    m_list->setModel(m_model);
    m_list->setItemDelegate(new PaletteDelegate(m_model, m_list));
    // The delegate gives its rows one height, so the view need not measure them singly.
    m_list->setUniformItemSizes(true);
    m_list->setFocusPolicy(Qt::NoFocus); // the field keeps the keyboard
    m_list->setMouseTracking(true);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    column->addWidget(m_list, 1);
    m_empty = new QLabel(tr("Nothing matches."), m_panel);
    m_empty->setObjectName(QStringLiteral("paletteEmpty"));
    m_empty->setProperty("tone", QStringLiteral("sub"));
    m_empty->setContentsMargins(18, 10, 18, 10);
    column->addWidget(m_empty);

    // The field keeps the keyboard while the arrows move in the list: the
    // entry they stand on is the field's description, which a screen reader
    // reads as it changes.
    connect(m_list->selectionModel(), &QItemSelectionModel::currentChanged, this, [this](const QModelIndex &current) {
        QString heard;
        // With no current entry the description becomes empty.
        if (current.isValid()) {
            const PaletteEntry &entry = m_model->entryAt(current.row());
            //: An entry of the palette read out: what it does, then more about it.
            heard = entry.detail.isEmpty() ? entry.label : tr("%1, %2").arg(entry.label, entry.detail);
            //: An entry of the palette read out, then the keys that do the same.
            if (!entry.keys.isEmpty())
                heard = tr("%1, keys %2").arg(heard, entry.keys);
        }
        m_field->setAccessibleDescription(heard);
    });
    connect(m_field, &QLineEdit::textChanged, this, &CommandPalette::filter);
    connect(m_list, &QAbstractItemView::clicked, this, [this](const QModelIndex &index) { run(index.row()); });
    // The field is watched to get its keys before the line edit does, the host to follow its size.
    m_field->installEventFilter(this);
    host->installEventFilter(this);
}

void CommandPalette::open(QList<PaletteEntry> entries)
{
    // Noted just when opening from closed: on a second open() the focus is in the palette's own
    // field, which is no place to return to.
    if (!isVisible())
        m_focusBefore = QApplication::focusWidget();
    m_model->setEntries(std::move(entries));
    m_field->clear();
    // clear() signals nothing if the field was already empty, so the first row and the choice
    // between list and empty label are set here in either case.
    filter(QString());
    show();
    raise();
    // Comes after show(), because place() asks whether the list is visible, and a child of a
    // hidden widget never is.
    place();
    m_field->setFocus(Qt::ShortcutFocusReason);
}

void CommandPalette::refresh(QList<PaletteEntry> entries)
{
    // Nothing to keep current while closed: open() brings its own entries.
    if (!isVisible())
        return;
    const QModelIndex current = m_list->currentIndex();
    // A copy, since setEntries() replaces the list that the entry lives in.
    std::optional<PaletteEntry> was;
    if (current.isValid())
        was = m_model->entryAt(current.row());
    m_model->setEntries(std::move(entries));
    // The text has not changed, so no signal does this: the refilled model shows everything until
    // it is filtered again.
    filter(m_field->text());
    if (!was)
        return;
    for (int row = 0; row < m_model->rowCount(); ++row) {
        const PaletteEntry &e = m_model->entryAt(row);
        // These four fields decide that an entry is the same one, so a changed detail or shortcut
        // does not lose the user's place. If none agrees, the first row stays current, as filter()
        // left it.
        if (e.kind == was->kind && e.label == was->label && e.value == was->value && e.mailboxId == was->mailboxId) {
            m_list->setCurrentIndex(m_model->index(row));
            m_list->scrollTo(m_model->index(row));
            return;
        }
    }
}

void CommandPalette::dismiss()
{
    if (!isVisible())
        return;
    hide();
    // The pointer is null if that widget was deleted in the meantime, and a hidden one cannot take
    // the keyboard; the host gets it then.
    if (m_focusBefore && m_focusBefore->isVisible())
        m_focusBefore->setFocus(Qt::OtherFocusReason);
    else
        parentWidget()->setFocus(Qt::OtherFocusReason);
}

void CommandPalette::filter(const QString &typed)
{
    m_model->filter(typed);
    const bool any = m_model->rowCount() > 0;
    m_list->setVisible(any);
    m_empty->setVisible(!any);
    if (any)
        m_list->setCurrentIndex(m_model->index(0));
    m_list->scrollToTop();
    // The panel's height depends on the number of rows. While hidden this is left to open(), which
    // places the panel once it is shown.
    if (isVisible())
        place();
}

void CommandPalette::step(int rows)
{
    // An empty list must return early: the clamp below would have an upper bound of -1 under a
    // lower one of 0.
    const int count = m_model->rowCount();
    if (count == 0)
        return;
    const int now = m_list->currentIndex().isValid() ? m_list->currentIndex().row() : 0;
    // Movement stops at the ends and does not wrap: in 12 rows, a step of 8 from row 8 lands on
    // row 11.
    const QModelIndex next = m_model->index(std::clamp(now + rows, 0, count - 1));
    m_list->setCurrentIndex(next);
    m_list->scrollTo(next);
}

void CommandPalette::run(int row)
{
    // Enter with no current entry arrives here as row -1.
    if (row < 0 || row >= m_model->rowCount())
        return;
    // A copy: the model is filled again before the entry is done with.
    const PaletteEntry entry = m_model->entryAt(row);
    // Closed before the signal, so the focus is already back on the screen when a receiver acts,
    // and dismiss() cannot undo a focus change the receiver makes.
    dismiss();
    Q_EMIT chosen(entry);
}

bool CommandPalette::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize && isVisible())
        place();
    if (watched == m_field && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        // One row less than fit, so a row of the old page stays in sight: a viewport of 346 with
        // rows of 38 fits 9 and steps 8. A very low list still moves by 1.
        const int page = std::max(1, m_list->viewport()->height() / rowHeight() - 1);
        switch (key->key()) {
        case Qt::Key_Down:
            step(1);
            return true;
        case Qt::Key_Up:
            step(-1);
            return true;
        case Qt::Key_PageDown:
            step(page);
            return true;
        case Qt::Key_PageUp:
            step(-page);
            return true;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            run(m_list->currentIndex().row());
            return true;
        case Qt::Key_Escape:
            dismiss();
            return true;
        default:
            break;
        }
    }
    if (watched == m_field && event->type() == QEvent::ShortcutOverride) {
        // Escape and Enter are the palette's, whatever the window binds to them.
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Escape || key == Qt::Key_Return || key == Qt::Key_Enter) {
            // Accepting the override makes Qt deliver the key as an ordinary key press instead of
            // a shortcut, and the branch above then handles it.
            event->accept();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void CommandPalette::place()
{
    QWidget *host = parentWidget();
    // Covers the whole host, so that the dimming and the clicks beside the panel belong to this
    // widget.
    setGeometry(host->rect());
    // Keeps 16 pixels free at each side of a narrow host: 500 wide gives a panel of 468.
    const int width = std::min(kPanelWidth, host->width() - 32);
    const int rows = std::clamp(m_model->rowCount(), 1, kShownRows);
    const int listHeight = m_list->isVisible() ? rows * rowHeight() + 4 : m_empty->sizeHint().height();
    // Field, rule, spacing, list and margins, limited by the host. With a field of 52 and 9 rows
    // of 38 that is 52 + 1 + 6 + 346 + 9 = 414; a host 400 high allows 312, and the list scrolls.
    // The limit itself does not go below the field plus 60.
    const int height = std::min(fieldHeight() + 1 + 6 + listHeight + 9, std::max(fieldHeight() + 60, host->height() - kTop - 24));
    // The top is a tenth of the host's height, held between 8 and kTop: 50 in a host 500 high.
    m_panel->setGeometry((host->width() - width) / 2, std::min(kTop, std::max(8, host->height() / 10)), width, height);
}

void CommandPalette::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), QColor(0, 0, 0, WindowShade::kAlpha));
}

bool CommandPalette::focusNextPrevChild(bool next)
{
    // Tab stays among the panel's widgets for as long as the palette shows.
    if (isVisible())
        return tabWithin(m_panel, next);
    return QWidget::focusNextPrevChild(next);
}

void CommandPalette::mousePressEvent(QMouseEvent *event)
{
    // Presses that the panel's children ignore also arrive here, so the place has to be tested.
    // The base class is not called, which keeps the press from going on to the host.
    if (!m_panel->geometry().contains(event->position().toPoint()))
        dismiss();
}
