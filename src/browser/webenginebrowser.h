#pragma once

#ifdef ORVIX_FEATURE_LAYER
#error "an adapter belongs to the composition layer: a feature uses the port it implements"
#endif

#include "browser/browser.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QPointer>
#include <QUrl>
#include <QWebEngineView>

class QWebEnginePage;
class QWebEngineProfile;
class QWidget;

namespace orvix {

class GamePage;
class LoginFormWatch;

// The browser on Qt WebEngine. A visible browser owns a view; a hidden one only a page, made on
// first use, so browsers that may never load anything cost nothing.
class WebEngineBrowser final : public Browser {
    Q_OBJECT
public:
    enum class Visibility { Shown, Hidden };

    WebEngineBrowser(QWebEngineProfile* profile, Visibility visibility, QObject* parent = nullptr);
    ~WebEngineBrowser() override;

    // The view to put into a layout; nullptr for a hidden browser.
    QWebEngineView* view() const { return m_view; }
    QWebEnginePage* page();

    void Navigate(const QString& address) override;
    void Navigate(const QString& address, int flags, const QString& frame) override;
    void Navigate2(const QString& address, const QString& frame,
                   const QByteArray& postData) override;
    Status GoBack() override;
    Status GoForward() override;
    Status Stop() override;
    History SessionHistory() const override;
    Status GoToHistoryEntry(int index) override;
    QString LocationURL() const override;
    void Document(DocumentCallback done) override;
    void WhenFrameLoadsDone(std::function<void()> then) override;
    QString EngineVersion() const override { return QStringLiteral("6.0"); }

    // How long a frame load or post waits for the server's answer.
    static constexpr int kTimeoutMs = 15000;
    void setTimeout(int ms) { m_timeoutMs = ms; }

    // A visible browser whose page process dies loads its last address again after this, at
    // most once per kRendererReloadSpacingMs; a hidden one waits for its next request.
    static constexpr int kRendererReloadDelayMs = 2000;
    static constexpr qint64 kRendererReloadSpacingMs = 60000;
    // Reports the game's own login form submitted in this browser (LoginFormSubmitted).
    void watchLoginForm(const QString& entryAddress);

private:
    friend class GamePage;
    void loadInFrame(const QString& frame, const QString& address, const QByteArray* body,
                     bool fromServer);
    void pollFrameLoads(std::function<void()> then, QDeadlineTimer deadline);
    void installFrameAddressScript();
    void watchRenderer();
    void rendererDied(int status, int exitCode);
    DocumentCallback answeredEvenIfRendererDies(DocumentCallback done);
    QString name() const;
    QWebEnginePage* takeNewWindow();

    QWebEngineProfile* m_profile;
    QPointer<QWebEngineView> m_view;
    GamePage* m_page = nullptr;
    bool m_loading = false;
    bool m_loaded = false; // a first load has finished
    int m_timeoutMs = kTimeoutMs;
    QString m_lastAddress;
    QElapsedTimer m_lastRendererReload;
    bool m_rendererDead = false;
    QList<std::shared_ptr<DocumentCallback>> m_pendingDocuments;
    LoginFormWatch* m_loginWatch = nullptr;
    QUrl m_shownUrl;
};

} // namespace orvix
