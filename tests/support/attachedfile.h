#pragma once

#include "compose/compose.h"

#include <QDir>
#include <QTemporaryFile>
#include <QTest>
#include <QToolButton>

// A small text file attached to a compose screen through its own button,
// the file picker answering with it; the file lasts as long as this does.
// Only for tests that link the app.
class AttachedFile
{
public:
    // True once the screen lists the file.
    bool attachTo(Compose *screen, const QByteArray &text)
    {
        if (!m_file.open() || m_file.write(text) != text.size() || !m_file.flush())
            return false;
        Compose::setFilePicker([path = m_file.fileName()](QWidget *) { return std::optional<QStringList>(QStringList{path}); });
        const qsizetype before = screen->attachments().size();
        QTest::mouseClick(screen->findChild<QToolButton *>(QStringLiteral("attachButton")), Qt::LeftButton);
        return QTest::qWaitFor([&] { return !screen->isAttaching() && screen->attachments().size() == before + 1; },
                               5000);
    }

private:
    QTemporaryFile m_file{QDir::tempPath() + QStringLiteral("/attached-XXXXXX.txt")};
};
