#pragma once

// A home screen over a demo store, themed and shown offscreen.

#include "demomail.h"

#include "home/home.h"
#include "theme.h"

#include <QTemporaryDir>
#include <QTest>

#include <memory>

struct HomeFixture
{
    QTemporaryDir directory;
    std::unique_ptr<MailStore> store;
    std::unique_ptr<MailHome> home;

    explicit HomeFixture(int width = 1400, int height = 860, bool dark = false, bool demo = true)
    {
        pellmoraTheme(dark);
        store = Demo::emptyStore(directory.path());
        if (demo)
            Demo::fill(*store);
        // Opening a message and the read toggle now reach the service: they
        // go to a closed local port, never to the real one.
        store->server = QStringLiteral("http://127.0.0.1:1");
        home = std::make_unique<MailHome>(store.get());
        home->resize(width, height);
        home->show();
        QVERIFY(QTest::qWaitForWindowExposed(home.get()));
    }

    ~HomeFixture()
    {
        home.reset();
        store.reset();
    }

    template <typename T>
    T *find(const QString &name) const
    {
        return home->findChild<T *>(name);
    }
};
