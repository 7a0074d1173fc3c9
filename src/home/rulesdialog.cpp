/*
 * Shows the rules in a modal dialog and passes changes to the store. A row's signals end in edit()
 * or guard(); guard() runs a change, keeps its error and calls load(), which fetches the list and
 * has rebuild() draw it from m_rules, m_error and m_notice. Two free coroutines do the waiting.
 * They hold the dialog by QPointer and call back while it still exists, so the callbacks use it
 * without a test.
 */
#include "rulesdialog.h"

#include "clearlayout.h"
#include "awaitdialog.h"
#include "errors.h"
#include "glyphs.h"
#include "homewidgets.h"
#include "mailstore.h"
#include "plaintext.h"
#include "progressring.h"
#include "ruleeditor.h"
#include "rules.h"
#include "rulesparts.h"
#include "textscale.h"
#include "theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

// Hands over a list with no error, or no list and a message. The store is a plain pointer and has
// to outlive the wait.
QCoro::Task<void> loadInto(QPointer<RulesDialog> dialog, MailStore *store,
                           std::function<void(std::optional<RecordList>, QString)> done)
{
    std::optional<RecordList> rules;
    QString error;
    // The caller drops the task, so an exception that left it would reach nobody: done would not
    // run, and a first load would stay on the ring.
    try {
        rules = co_await Rules::loadRules(store);
    } catch (const AccountError &e) {
        error = e.message();
    } catch (...) {
        error = RulesDialog::tr("Could not load your rules.");
    }
    if (dialog)
        done(rules, error);
}

// The task is kept by value in this coroutine's frame. Those passed in are coroutine lambdas whose
// captures live in the lambda object, so that object has to last until the await is over.
QCoro::Task<void> guarded(QPointer<RulesDialog> dialog, std::function<QCoro::Task<void>()> task,
                          std::function<void(QString)> done)
{
    QString error;
    try {
        co_await task();
    } catch (const AccountError &e) {
        error = e.message();
    } catch (...) {
        error = RulesDialog::tr("Try again.");
    }
    if (dialog)
        done(error);
}

} // namespace

// Adds the ring as page 0 and the list as page 1. rebuild() switches between them by these
// numbers, so the order of the two addWidget() calls counts.
RulesDialog::RulesDialog(MailStore *store, QWidget *parent)
    : QDialog(parent)
    , m_store(store)
{
    setObjectName(QStringLiteral("rulesDialog"));
    setWindowTitle(tr("Rules"));
    setModal(true);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(24, 22, 24, 18);
    column->setSpacing(0);
    auto *title = new QLabel(tr("Rules"), this);
    title->setFont(homeFont(18, QFont::Bold));
    column->addWidget(title);
    column->addSpacing(10);

    m_pages = new QStackedWidget(this);
    m_pages->setFixedSize(textWidth(560, parent), 380);
    auto *waiting = new QWidget(m_pages);
    auto *waitingLayout = new QVBoxLayout(waiting);
    m_ring = new ProgressRing(28, waiting);
    m_ring->setObjectName(QStringLiteral("rulesRing"));
    waitingLayout->addWidget(m_ring, 0, Qt::AlignCenter);
    m_pages->addWidget(waiting);

    auto *body = new QWidget(m_pages);
    body->setObjectName(QStringLiteral("rulesBody"));
    auto *bodyColumn = new QVBoxLayout(body);
    bodyColumn->setContentsMargins(0, 0, 0, 0);
    bodyColumn->setSpacing(8);
    auto *intro = new QLabel(tr("Rules act on new mail as it arrives, even when the app is closed. Apply now runs a "
                                "rule on what is already in your inbox."),
                             body);
    intro->setWordWrap(true);
    intro->setFont(homeFont(12.5));
    intro->setProperty("tone", QStringLiteral("sub"));
    bodyColumn->addWidget(intro);
    m_errorLabel = plainLabel(QString(), body);
    m_errorLabel->setObjectName(QStringLiteral("rulesError"));
    m_errorLabel->setWordWrap(true);
    m_errorLabel->setProperty("tone", QStringLiteral("error"));
    bodyColumn->addWidget(m_errorLabel);
    m_noticeLabel = plainLabel(QString(), body);
    m_noticeLabel->setObjectName(QStringLiteral("rulesNotice"));
    m_noticeLabel->setProperty("tone", QStringLiteral("brand"));
    bodyColumn->addWidget(m_noticeLabel);
    m_empty = new QLabel(tr("No rules yet."), body);
    m_empty->setObjectName(QStringLiteral("noRules"));
    m_empty->setAlignment(Qt::AlignCenter);
    m_empty->setProperty("tone", QStringLiteral("sub"));
    bodyColumn->addWidget(m_empty, 1);
    auto *scroll = new QScrollArea(body);
    // rebuild() looks the area up by this name, so both strings have to change together.
    scroll->setObjectName(QStringLiteral("rulesScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    m_list = scrolledRows(scroll);
    bodyColumn->addWidget(scroll, 1);
    m_pages->addWidget(body);
    column->addWidget(m_pages);
    column->addSpacing(14);

    auto *buttons = new QHBoxLayout;
    // Apart as in the other dialogs, at any text size.
    buttons->setSpacing(8);
    buttons->addStretch(1);
    auto *close = new QPushButton(tr("Close"), this);
    close->setObjectName(QStringLiteral("closeButton"));
    close->setProperty("kind", QStringLiteral("text"));
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    auto *add = new QPushButton(tr("New rule"), this);
    add->setObjectName(QStringLiteral("newRuleButton"));
    add->setProperty("kind", QStringLiteral("filled"));
    add->setIcon(glyphIcon(Glyph::Add, onBrand()));
    connect(add, &QPushButton::clicked, this, [this] { edit(std::nullopt); });
    buttons->addWidget(close);
    buttons->addWidget(add);
    column->addLayout(buttons);

    rebuild();
    load();
}

// A failed reload keeps the rows of the last good one and shows the error above them. After a
// failed first load an empty list stands in, since without a value the ring would stay. Success
// leaves m_error alone, so an error that guard() has just stored is still drawn.
void RulesDialog::load()
{
    QPointer<RulesDialog> self(this);
    loadInto(self, m_store, [self](std::optional<RecordList> rules, QString error) {
        if (rules) {
            self->m_rules = *rules;
        } else {
            if (!self->m_rules)
                self->m_rules = RecordList();
            self->m_error = error;
        }
        self->rebuild();
        Q_EMIT self->loaded();
    });
}

// Reloads whether the task worked or not, so the rows go back to the stored state. A task may set
// m_notice itself: when Apply now acts on 3 messages, the notice is set, the error comes back
// empty, and the rebuild after the reload shows the notice.
void RulesDialog::guard(std::function<QCoro::Task<void>()> task)
{
    m_error.clear();
    m_notice.clear();
    // Only the lines change here: the row that was clicked stays until the list reloads.
    m_errorLabel->hide();
    m_noticeLabel->hide();
    QPointer<RulesDialog> self(this);
    guarded(self, std::move(task), [self](QString error) {
        self->m_error = error;
        self->load();
    });
}

void RulesDialog::edit(std::optional<Record> rule)
{
    QPointer<RulesDialog> self(this);
    // The lambda has no captures on purpose: it is gone once this statement ends, while its
    // parameters are copied into the coroutine's frame and last through the wait.
    [](QPointer<RulesDialog> self, MailStore *store, std::optional<Record> rule) -> QCoro::Task<void> {
        // The editor closes accepted only with a saved rule.
        const int result = co_await awaitDialog(new RuleEditor(store, std::move(rule), self));
        if (self && result == QDialog::Accepted)
            self->load();
    }(self, m_store, std::move(rule));
}

// No value in m_rules means not loaded yet and gives page 0; an empty list means there are no
// rules and gives page 1 with the empty note.
void RulesDialog::rebuild()
{
    m_pages->setCurrentIndex(m_rules ? 1 : 0);
    m_errorLabel->setText(m_error);
    m_errorLabel->setVisible(!m_error.isEmpty());
    m_noticeLabel->setText(m_notice);
    m_noticeLabel->setVisible(!m_notice.isEmpty());
    const bool empty = !m_rules || m_rules->isEmpty();
    m_empty->setVisible(empty);
    findChild<QScrollArea *>(QStringLiteral("rulesScroll"))->setVisible(!empty);

    clearLayoutLater(m_list);
    if (!m_rules)
        return;
    QPointer<RulesDialog> self(this);
    MailStore *store = m_store;
    for (const Record &rule : std::as_const(*m_rules)) {
        const std::optional<qint64> id = rule.id();
        auto *row = new RuleRow(describeRule(*store, rule), rule.integer(u"hits").value_or(0), rule.isTrue(u"enabled"),
                                m_list->parentWidget());
        // Holds a copy of the record, because the next load replaces m_rules.
        connect(row, &RuleRow::opened, this, [this, rule] { edit(rule); });
        connect(row, &RuleRow::switched, this, [this, store, id](bool on) {
            guard([store, id, on]() -> QCoro::Task<void> {
                const QJsonObject change{{QStringLiteral("enabled"), on}};
                co_await Rules::saveRule(store, change, id);
            });
        });
        // The run may outlast the dialog, so the task carries self and tests it after the wait.
        // The notice is set before the task returns, ahead of the reload that draws it.
        connect(row, &RuleRow::applyRequested, this, [this, self, store, id] {
            guard([self, store, id]() -> QCoro::Task<void> {
                const int acted = co_await Rules::runRule(store, id.value_or(0));
                if (self)
                    self->m_notice = tr("Applied to %n message(s).", nullptr, acted);
            });
        });
        connect(row, &RuleRow::deleteRequested, this, [this, store, id] {
            guard([store, id]() -> QCoro::Task<void> { co_await Rules::deleteRule(store, id.value_or(0)); });
        });
        m_list->addWidget(row);
        row->show();
    }
    m_list->addStretch(1);
}
