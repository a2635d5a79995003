#pragma once

#include "app/form1.h"
#include "app/w2window.h"
#include "browser/browser.h"
#include "core/configlayout.h"
#include "core/configlist.h"
#include "core/configstore.h"
#include "core/cp1251.h"
#include "core/hosts.h"
#include "session/accounts.h"

#include "recordingalerts.h"
#include "worldprocess.h"

#include <QDir>
#include <QFile>
#include <QJsonObject>
#include <QList>
#include <QNetworkProxy>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QWebEngineProfile>

#include <cstdio>
#include <memory>
#include <optional>

// One run of the program against a server: the world (or any proxy), a temporary program
// folder with its config.ex, the main window and W2, and a login. Each step is its own call,
// so a test takes the ones it needs; the destructor undoes them in the right order.
class E2eFixture {
public:
    struct Windows {
        bool secondWindow = true;
        // A profile of its own: no cache or cookie of an earlier run helps or hurts.
        bool ownProfile = false;
        // Real message boxes instead of the recorded alerts.
        bool messageBoxes = false;
    };

    E2eFixture() = default;
    E2eFixture(const E2eFixture&) = delete;
    E2eFixture& operator=(const E2eFixture&) = delete;
    ~E2eFixture() {
        closeWindows();
        removeProgramFolder();
    }

    // The world on a free port, with every request of the program sent through it.
    bool startWorld() {
        if (!world.start())
            return false;
        proxyThrough(world.port());
        return true;
    }
    static void proxyThrough(quint16 port) {
        QNetworkProxy::setApplicationProxy(
            QNetworkProxy(QNetworkProxy::HttpProxy, QStringLiteral("127.0.0.1"), port));
    }

    // For the programs that are not tests (benches): the world and a program folder, saying on
    // stderr what failed. Without a seed there is no config.ex, as on a first run; the alerts
    // are recorded, so no box waits for a click.
    bool startRun(const std::optional<orvix::ConfigList>& seed = std::nullopt) {
        if (!startWorld()) {
            std::fprintf(stderr, "tarvo-world did not start\n");
            return false;
        }
        if (!makeProgramFolder(seed)) {
            std::fprintf(stderr, "no temporary program folder\n");
            return false;
        }
        return true;
    }

    // A fresh temporary folder as the current, the program's, folder; with a seed, its config.ex.
    bool makeProgramFolder(const std::optional<orvix::ConfigList>& seed = orvix::ConfigList()) {
        removeProgramFolder();
        m_folder = std::make_unique<QTemporaryDir>();
        m_oldCurrent = QDir::currentPath();
        if (!m_folder->isValid() || !QDir::setCurrent(m_folder->path()))
            return false;
        return !seed || saveConfig(*seed);
    }
    // Writes `config` as the folder's config.ex, the way the program saves it.
    bool saveConfig(const orvix::ConfigList& config) const {
        QFile f(file(QStringLiteral("config.ex")));
        return f.open(QIODevice::WriteOnly) &&
               f.write(orvix::ConfigStore::EncodeFile(orvix::cp1251::encode(config.text()))) >= 0;
    }
    void removeProgramFolder() {
        if (!m_folder)
            return;
        QDir::setCurrent(m_oldCurrent);
        m_folder.reset();
    }
    QString folder() const { return m_folder ? m_folder->path() : QString(); }
    QString file(const QString& name) const { return QDir(folder()).filePath(name); }

    // The main window, shown, and W2 behind it.
    void buildWindows(const Windows& how) {
        closeWindows();
        if (how.ownProfile)
            m_profile = std::make_unique<QWebEngineProfile>();
        QWebEngineProfile* profile =
            m_profile ? m_profile.get() : QWebEngineProfile::defaultProfile();
        window =
            std::make_unique<orvix::TForm1>(profile, hosts, how.messageBoxes ? nullptr : &alerts);
        if (how.secondWindow) {
            w2 = std::make_unique<orvix::W2Window>(profile);
            window->setSecondWindow(w2.get());
        }
        window->show();
    }
    void buildWindows() { buildWindows(Windows()); }
    void closeWindows() {
        window.reset();
        w2.reset();
        m_profile.reset();
    }

    // Logs in through the account menu's own call and waits for the game's page.
    bool logIn(const QString& login, const QString& password, int timeoutMs = 20000) {
        QSignalSpy loaded(&window->WebB(), &orvix::Browser::DocumentComplete);
        window->accounts().Login(login, password);
        return loaded.wait(timeoutMs);
    }
    // The same, and the world has the character online.
    bool logInOnline(const QString& login, const QString& password) {
        return logIn(login, password) &&
               QTest::qWaitFor([&] { return world.isOnline(login); }, 15000);
    }

    // Loads an address into a browser and waits for its document.
    static bool load(orvix::Browser& browser, const QString& address, int timeoutMs = 20000) {
        QSignalSpy done(&browser, &orvix::Browser::DocumentComplete);
        browser.Navigate(address);
        return done.wait(timeoutMs);
    }

    // The requests the world took after `since` for this host and path (and method, if given).
    QList<QJsonObject> requestsTo(int since, const QString& host, const QString& path,
                                  const QString& method = QString()) {
        QList<QJsonObject> out;
        for (const auto& v : world.log(since)) {
            const QJsonObject e = v.toObject();
            if (e.value(QStringLiteral("host")).toString() == host &&
                e.value(QStringLiteral("path")).toString() == path &&
                (method.isEmpty() || e.value(QStringLiteral("method")).toString() == method))
                out << e;
        }
        return out;
    }

    WorldProcess world;
    orvix::Hosts hosts;
    RecordingAlerts alerts;
    std::unique_ptr<orvix::TForm1> window;
    std::unique_ptr<orvix::W2Window> w2;

private:
    std::unique_ptr<QWebEngineProfile> m_profile;
    std::unique_ptr<QTemporaryDir> m_folder;
    QString m_oldCurrent;
};
