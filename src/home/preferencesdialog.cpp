/*
 * Shows stored preferences as rows with a drop-down each and writes a choice back as soon as the
 * user makes it. The constructor builds the frame and adds its rows through addChoiceRow, which
 * records each one in m_choiceRows. refresh walks that list and sets the boxes from the store's
 * document, after a row is added and whenever the store reports a change. save is a coroutine that
 * sends a single key; on failure it runs refresh again and shows the reason in m_error. m_rows
 * must exist before the first row is added.
 */
#include "preferencesdialog.h"

#include "errors.h"
#include "homewidgets.h"
#include "mailstore.h"
#include "outbox.h"
#include "plaintext.h"
#include "preferences.h"
#include "remotepictures.h"
#include "textscale.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace {

// Used for failures that bring no message of their own. A free function has no tr(), so the
// dialog's name is given as the translation context.
QString notSavedText()
{
    return QCoreApplication::translate("PreferencesDialog", "Could not save this preference. Try again.");
}

// A delay of 0 reads as "Off", and 10 reads as "10 seconds". The number itself is what gets
// stored, not the text.
QList<PreferencesDialog::Choice> undoSendChoices()
{
    QList<PreferencesDialog::Choice> choices;
    for (const int seconds : Outbox::delayChoices())
        choices.append(
            {seconds == 0 ? PreferencesDialog::tr("Off") : PreferencesDialog::tr("%n seconds", nullptr, seconds),
             seconds});
    return choices;
}

// Numbers compare by value: the service may answer 10 for the 10.0 sent.
bool sameValue(const QJsonValue &a, const QJsonValue &b)
{
    // Other types fall to QJsonValue's own comparison, which also compares the type: the text "10"
    // does not match the number 10.
    if (a.isDouble() && b.isDouble())
        return a.toDouble() == b.toDouble();
    return a == b;
}

} // namespace

PreferencesDialog::PreferencesDialog(MailStore *store, QWidget *parent)
    : QDialog(parent)
    , m_store(store)
{
    setObjectName(QStringLiteral("preferencesDialog"));
    setWindowTitle(tr("Preferences"));
    setModal(true);
    setFixedWidth(textWidth(460, parent));

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(24, 22, 24, 18);
    column->setSpacing(0);
    auto *title = new QLabel(tr("Preferences"), this);
    title->setFont(homeFont(18, QFont::Bold));
    column->addWidget(title);
    column->addSpacing(6);
    auto *where = new QLabel(tr("Kept with your Pellmora account, on every device."), this);
    where->setFont(homeFont(12.5));
    where->setProperty("tone", QStringLiteral("sub"));
    // A longer translation wraps rather than runs past the fixed width.
    where->setWordWrap(true);
    column->addWidget(where);
    column->addSpacing(14);

    m_rows = new QVBoxLayout;
    m_rows->setSpacing(14);
    column->addLayout(m_rows);
    addChoiceRow(QStringLiteral("undo_send_seconds"), tr("Undo send"),
                 tr("How long a sent message can be taken back."), undoSendChoices(),
                 Outbox::kDefaultDelaySeconds);
    // "load" and "ask" are the stored values and stay untranslated; only the labels beside them
    // change with the language.
    addChoiceRow(RemotePictures::kModeKey.toString(), tr("Remote pictures"),
                 tr("Pictures mail fetches from the web can tell the sender you read it. "
                    "\"Ask\" shows them only when you choose, or for senders you allow."),
                 {{tr("Load"), QStringLiteral("load")}, {tr("Ask"), QStringLiteral("ask")}},
                 QStringLiteral("load"));

    column->addSpacing(10);
    m_error = errorLabel(QStringLiteral("preferencesError"), this);
    column->addWidget(m_error);
    column->addSpacing(14);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto *close = new QPushButton(tr("Close"), this);
    close->setObjectName(QStringLiteral("closePreferences"));
    close->setProperty("kind", QStringLiteral("text"));
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    buttons->addWidget(close);
    column->addLayout(buttons);

    connect(store, &MailStore::changed, this, &PreferencesDialog::refresh);
    // Until the document arrives the rows show their defaults.
    if (!store->preferencesRead)
        Organizing::loadPreferences(store);
}

// Adds the widgets, records the row and shows its current value at once. The order of the choices
// matters, because a position in the drop-down is used directly as a position in that list.
QComboBox *PreferencesDialog::addChoiceRow(const QString &key, const QString &label, const QString &hint,
                                           const QList<Choice> &choices, const QJsonValue &fallback)
{
    auto *row = new QHBoxLayout;
    row->setSpacing(16);
    auto *text = new QVBoxLayout;
    text->setSpacing(2);
    auto *name = new QLabel(label, this);
    name->setFont(homeFont(13.5, QFont::DemiBold));
    auto *about = new QLabel(hint, this);
    about->setFont(homeFont(12));
    about->setProperty("tone", QStringLiteral("sub"));
    about->setWordWrap(true);
    text->addWidget(name);
    text->addWidget(about);
    row->addLayout(text, 1);

    auto *box = new QComboBox(this);
    box->setObjectName(QStringLiteral("preference:") + key);
    box->setAccessibleName(label);
    box->setMinimumWidth(130);
    for (const Choice &choice : choices)
        box->addItem(choice.first);
    name->setBuddy(box);
    row->addWidget(box, 0, Qt::AlignVCenter);
    m_rows->addLayout(row);

    m_choiceRows.append({key, choices, fallback, box});
    // activated fires only when the user picks an item, so refresh can set the index without
    // causing a save. The key and the choices are captured by value because the references passed
    // in do not outlive this call.
    connect(box, &QComboBox::activated, this, [this, key, choices](int index) {
        if (index >= 0 && index < choices.size())
            save(key, choices[index].second);
    });
    refresh();
    return box;
}

QString PreferencesDialog::errorText() const
{
    // isHidden tells whether the label itself was hidden, so the text is also reported while the
    // dialog as a whole is not on screen.
    return m_error->isHidden() ? QString() : m_error->text();
}

void PreferencesDialog::refresh()
{
    if (!m_store)
        return;
    for (const Row &row : std::as_const(m_choiceRows)) {
        if (!row.box)
            continue;
        // A key missing from the document gives an undefined value, which is meant to match no
        // choice and lead to the fallback.
        const QJsonValue stored = m_store->preferences.value(row.key);
        qsizetype shown = -1;
        // The first match ends this loop and keeps the next one from running. With choices 0, 10,
        // 20 and fallback 10, a stored 20 gives index 2, while a stored 7 matches nothing here and
        // the second loop gives index 1.
        for (qsizetype i = 0; i < row.choices.size() && shown < 0; ++i)
            if (sameValue(row.choices[i].second, stored))
                shown = i;
        for (qsizetype i = 0; i < row.choices.size() && shown < 0; ++i)
            if (sameValue(row.choices[i].second, row.fallback))
                shown = i;
        // Keeps the box's signals from reaching listeners while its index is set from the store.
        // If even the fallback is not among the choices, the index stays -1 and the box shows no
        // selection.
        const QSignalBlocker quiet(row.box);
        row.box->setCurrentIndex(int(shown));
    }
}

// The arguments are taken by value because they must survive the suspension; references to the
// caller's variables could dangle by then.
QCoro::Task<void> PreferencesDialog::save(QString key, QJsonValue value)
{
    if (!m_store)
        co_return;
    // The dialog may be destroyed while the save is under way. This pointer is tested after the
    // wait, before any member is touched again.
    QPointer<PreferencesDialog> self(this);
    m_error->hide();
    QJsonObject changes;
    changes.insert(key, value);
    QString failure;
    try {
        co_await Organizing::savePreferences(m_store, changes);
    } catch (const AccountError &error) {
        failure = error.message();
    } catch (...) {
        failure = notSavedText();
    }
    if (!self || failure.isEmpty())
        co_return;
    // The store put the former document back; the rows follow it.
    refresh();
    setPlainText(m_error, failure);
    m_error->show();
}
