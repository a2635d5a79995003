#include "browser/webenginebrowser.h"

#include "browser/pagedialogs.h"
#include "browser/pagewindows.h"

#include "browser/loginformwatch.h"
#include "core/domtree.h"
#include "core/pagetext.h"
#include "core/wire.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QTimer>
#include <QWebEngineHistory>
#include <QWebEngineHttpRequest>
#include <QWebEngineLoadingInfo>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineView>

namespace orvix {

using namespace Qt::StringLiterals;

namespace {

QString resourceScript(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

const QString& frameLoaderScript() {
    static const QString script = resourceScript(u":/browser/frameloader.js"_s);
    return script;
}

const QString& frameAddressScript() {
    static const QString script = resourceScript(u":/browser/frameaddress.js"_s);
    return script;
}

const QString& snapshotScript() {
    static const QString script = resourceScript(u":/browser/snapshot.js"_s);
    return script;
}

// Characters per hand-over of a page's text: each piece is converted on the GUI thread.
constexpr qsizetype kSnapshotPiece = 1 << 19;

// Fetches the rest of a kept text piece by piece, one script job each, so that the GUI thread
// runs between them.
void takeSnapshotPieces(QPointer<QWebEnginePage> page, int id, QString rootTagName, qsizetype total,
                        std::shared_ptr<QString> text, Browser::DocumentCallback done) {
    static const QString script = resourceScript(u":/browser/snapshotpiece.js"_s);
    if (!page) {
        done({});
        return;
    }
    page->runJavaScript(script + u"(%1, %2, %3)"_s.arg(id).arg(text->size()).arg(kSnapshotPiece),
                        QWebEngineScript::ApplicationWorld,
                        [page, id, rootTagName, total, text, done](const QVariant& piece) {
                            if (piece.typeId() != QMetaType::QString ||
                                piece.toString().isEmpty()) {
                                done({});
                                return;
                            }
                            text->append(piece.toString());
                            if (text->size() < total)
                                takeSnapshotPieces(page, id, rootTagName, total, text, done);
                            else
                                done({rootTagName, *text});
                        });
}

} // namespace

class GamePage final : public QWebEnginePage {
public:
    GamePage(QWebEngineProfile* profile, WebEngineBrowser* owner)
        : QWebEnginePage(profile, owner), m_owner(owner), m_dialogs(owner->view()),
          m_windows(
              profile, [owner](const QString& line) { emit owner->LogMessage(line); }, this) {
        m_windows.setObjectName(u"PageWindows"_s);
        connect(this, &QWebEnginePage::loadStarted, this, [this] {
            m_dialogs.documentChanged();
            m_windows.openerNavigated();
        });
    }

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType, bool) override {
        emit m_owner->BeforeNavigate2(QString::fromLatin1(url.toEncoded()));
        return true;
    }

    QWebEnginePage* createWindow(WebWindowType) override {
        if (Browser* target = m_owner->newWindowTarget()) {
            // Another browser becomes the new window itself, so the request reaches the server
            // whole (a form's post with its body).
            if (auto* other = qobject_cast<WebEngineBrowser*>(target); other && other != m_owner)
                return other->takeNewWindow();
            return m_windows.redirectTo(target);
        }
        return m_windows.letThrough();
    }

    void javaScriptAlert(const QUrl&, const QString& text) override { m_dialogs.alert(text); }
    bool javaScriptConfirm(const QUrl&, const QString& text) override {
        return m_dialogs.confirm(text);
    }
    bool javaScriptPrompt(const QUrl&, const QString& text, const QString& value,
                          QString* result) override {
        return m_dialogs.prompt(text, value, result);
    }

    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString& message,
                                  int line, const QString& source) override {
        if (!m_owner->m_loginWatch || !m_owner->m_loginWatch->take(message))
            QWebEnginePage::javaScriptConsoleMessage(level, message, line, source);
    }

private:
    WebEngineBrowser* m_owner;
    PageDialogs m_dialogs;
    PageWindows m_windows;
};

WebEngineBrowser::WebEngineBrowser(QWebEngineProfile* profile, Visibility visibility,
                                   QObject* parent)
    : Browser(parent), m_profile(profile) {
    if (visibility == Visibility::Shown) {
        m_view = new QWebEngineView();
        m_view->setPage(page());
    }
}

WebEngineBrowser::~WebEngineBrowser() {
    // The view belongs to whatever layout took it; the page must outlive nothing that uses it.
    if (m_view)
        m_view->setPage(nullptr);
    delete m_page;
}

QWebEnginePage* WebEngineBrowser::page() {
    if (m_page)
        return m_page;
    m_page = new GamePage(m_profile, this);
    installFrameAddressScript();
    watchRenderer();
    connect(m_page, &QWebEnginePage::loadStarted, this, [this] { m_loading = true; });
    connect(m_page, &QWebEnginePage::loadFinished, this, [this](bool) {
        m_loading = false;
        m_loaded = true;
    });
    // The engine reports each finished load with loadFinished, then loadingChanged. Navigate
    // complete comes once per committed top-level navigation, the address shown before too (a
    // reload, the same address again), ahead of document complete; a committed page may be a
    // server's error page or the engine's own.
    connect(m_page, &QWebEnginePage::loadingChanged, this, [this](const QWebEngineLoadingInfo& i) {
        if (i.status() == QWebEngineLoadingInfo::LoadStartedStatus)
            return;
        if (i.status() == QWebEngineLoadingInfo::LoadSucceededStatus ||
            (i.status() == QWebEngineLoadingInfo::LoadFailedStatus &&
             (i.isErrorPage() || i.errorDomain() == QWebEngineLoadingInfo::HttpStatusCodeDomain)))
            emit NavigateComplete2(LocationURL());
        emit DocumentComplete(LocationURL());
        emit DownloadComplete();
    });
    // A jump to an anchor of the page shown loads nothing. (Not any address change: under load
    // a new page's address can come in before its load is reported as started.)
    connect(m_page, &QWebEnginePage::urlChanged, this, [this](const QUrl& url) {
        const QUrl before = std::exchange(m_shownUrl, url);
        if (!m_loading && url != before && url.hasFragment() &&
            url.adjusted(QUrl::RemoveFragment) == before.adjusted(QUrl::RemoveFragment))
            emit NavigateComplete2(QString::fromLatin1(url.toEncoded()));
    });
    return m_page;
}

void WebEngineBrowser::Navigate(const QString& address) {
    page()->load(WireUrl(address));
}

void WebEngineBrowser::Navigate(const QString& address, int flags, const QString& frame) {
    if (!frame.isEmpty()) {
        loadInFrame(frame, address, nullptr, (flags & NoReadFromCache) != 0);
        return;
    }
    QWebEngineHttpRequest request(WireUrl(address));
    // The engine's cache takes this request header as "fetch from the server".
    if (flags & NoReadFromCache)
        request.setHeader("Cache-Control", "no-cache");
    page()->load(request);
}

void WebEngineBrowser::Navigate2(const QString& address, const QString& frame,
                                 const QByteArray& postData) {
    if (!frame.isEmpty()) {
        loadInFrame(frame, address, &postData, false); // a post is never answered from the cache
        return;
    }
    QWebEngineHttpRequest request(WireUrl(address), QWebEngineHttpRequest::Post);
    request.setHeader("Content-Type", "application/x-www-form-urlencoded");
    request.setPostData(postData);
    page()->load(request);
}

void WebEngineBrowser::loadInFrame(const QString& frame, const QString& address,
                                   const QByteArray* body, bool fromServer) {
    QJsonObject job;
    job.insert(u"frame"_s, frame);
    // Percent-encoded Windows-1251, as the game reads its addresses; pure ASCII from here on.
    job.insert(u"url"_s, QString::fromLatin1(WireAddress(address)));
    job.insert(u"body"_s, body ? QJsonValue(QString::fromLatin1(body->toBase64())) : QJsonValue());
    job.insert(u"fromServer"_s, fromServer);
    job.insert(u"timeout"_s, m_timeoutMs);
    const QString call = frameLoaderScript() + u'(' +
                         QString::fromUtf8(QJsonDocument(job).toJson(QJsonDocument::Compact)) +
                         u')';
    page()->runJavaScript(call, QWebEngineScript::ApplicationWorld);
}

Status WebEngineBrowser::GoBack() {
    if (!page()->history()->canGoBack())
        return Status::failure(u"There is no page to go back to."_s);
    page()->triggerAction(QWebEnginePage::Back);
    return Status::success();
}

Status WebEngineBrowser::GoForward() {
    if (!page()->history()->canGoForward())
        return Status::failure(u"There is no page to go forward to."_s);
    page()->triggerAction(QWebEnginePage::Forward);
    return Status::success();
}

Browser::History WebEngineBrowser::SessionHistory() const {
    History history;
    // A hidden browser that never loaded has no page and no history yet.
    if (!m_page)
        return history;
    const QWebEngineHistory* engine = m_page->history();
    for (const QWebEngineHistoryItem& item : engine->items())
        history.addresses << QString::fromLatin1(item.url().toEncoded());
    history.current = engine->currentItemIndex();
    return history;
}

Status WebEngineBrowser::GoToHistoryEntry(int index) {
    QWebEngineHistory* history = page()->history();
    if (index < 0 || index >= history->count())
        return Status::failure(u"There is no such page in the history."_s);
    history->goToItem(history->itemAt(index));
    return Status::success();
}

Status WebEngineBrowser::Stop() {
    if (!m_loading)
        return Status::failure(u"Nothing is loading."_s);
    page()->triggerAction(QWebEnginePage::Stop);
    return Status::success();
}

QString WebEngineBrowser::LocationURL() const {
    return m_page ? QString::fromLatin1(m_page->url().toEncoded()) : QString();
}

void WebEngineBrowser::Document(DocumentCallback done) {
    done = answeredEvenIfRendererDies(std::move(done));
    if (m_rendererDead) {
        done({});
        return;
    }
    // Until a first load is done the browser holds only the engine's blank stand-in.
    if (!m_page || !m_loaded) {
        done({});
        return;
    }
    static int lastSnapshot = 0;
    const int id = ++lastSnapshot;
    // The text is handed on unread: reading it is the caller's, off the GUI thread.
    m_page->runJavaScript(
        snapshotScript() + u"(%1, %2, %3)"_s.arg(kMaxPageTextChars).arg(kSnapshotPiece).arg(id),
        QWebEngineScript::ApplicationWorld,
        [page = QPointer<QWebEnginePage>(m_page), id, done](const QVariant& snapshot) {
            if (snapshot.typeId() == QMetaType::QString) {
                done({u"HTML"_s, snapshot.toString()});
                return;
            }
            const QVariantList parts = snapshot.toList();
            if (parts.size() != 3 || parts[0].typeId() != QMetaType::QString ||
                parts[2].typeId() != QMetaType::QString) {
                done({}); // none, no HTML document, or too long
                return;
            }
            auto text = std::make_shared<QString>(parts[2].toString());
            const qsizetype total = parts[1].toLongLong();
            if (text->size() >= total) {
                done({parts[0].toString(), *text});
                return;
            }
            text->reserve(total);
            takeSnapshotPieces(page, id, parts[0].toString(), total, text, done);
        });
}

void WebEngineBrowser::WhenFrameLoadsDone(std::function<void()> then) {
    if (!m_page) {
        then();
        return;
    }
    // Each queued load gives up after the time-out; the wait allows for the one under way.
    pollFrameLoads(std::move(then), QDeadlineTimer(qint64(m_timeoutMs) * 2));
}

// Scripts run in the order given, so this sees every job queued before it.
void WebEngineBrowser::pollFrameLoads(std::function<void()> then, QDeadlineTimer deadline) {
    static const QString busy = u"(function () { const f = window.__orvixFrames;"
                                u" return !!f && (f.busy || f.queue.length > 0); })()"_s;
    m_page->runJavaScript(
        busy, QWebEngineScript::ApplicationWorld, [this, then, deadline](const QVariant& pending) {
            if (pending.toBool() && !deadline.hasExpired())
                QTimer::singleShot(50, this,
                                   [this, then, deadline] { pollFrameLoads(then, deadline); });
            else
                then();
        });
}

QWebEnginePage* WebEngineBrowser::takeNewWindow() {
    // The engine puts the new window's contents into this page; what it showed goes.
    return page();
}

void WebEngineBrowser::watchLoginForm(const QString& entryAddress) {
    delete m_loginWatch;
    m_loginWatch = new LoginFormWatch(page(), entryAddress, this);
    connect(m_loginWatch, &LoginFormWatch::submitted, this, &Browser::LoginFormSubmitted);
}

// ---- Frames of another origin ----

void WebEngineBrowser::installFrameAddressScript() {
    QWebEngineScript frameAddress;
    frameAddress.setName(u"orvix-frame-address"_s);
    frameAddress.setSourceCode(frameAddressScript());
    frameAddress.setWorldId(QWebEngineScript::ApplicationWorld);
    frameAddress.setInjectionPoint(QWebEngineScript::DocumentCreation);
    frameAddress.setRunsOnSubFrames(true);
    m_page->scripts().insert(frameAddress);
}

// ---- A page process that dies ----

void WebEngineBrowser::watchRenderer() {
    connect(m_page, &QWebEnginePage::loadStarted, this, [this] { m_rendererDead = false; });
    connect(m_page, &QWebEnginePage::urlChanged, this, [this](const QUrl& url) {
        if (!url.isEmpty())
            m_lastAddress = QString::fromLatin1(url.toEncoded());
    });
    connect(m_page, &QWebEnginePage::renderProcessTerminated, this,
            [this](QWebEnginePage::RenderProcessTerminationStatus status, int exitCode) {
                rendererDied(int(status), exitCode);
            });
}

Browser::DocumentCallback WebEngineBrowser::answeredEvenIfRendererDies(DocumentCallback done) {
    auto answer = std::make_shared<DocumentCallback>();
    *answer = [this, done = std::move(done), weak = std::weak_ptr<DocumentCallback>(answer),
               alive = QPointer<WebEngineBrowser>(this)](DocumentSnapshot snapshot) {
        const auto self = weak.lock();
        if (!self)
            return; // answered already
        if (alive)
            m_pendingDocuments.removeAll(self);
        done(std::move(snapshot));
    };
    m_pendingDocuments << answer;
    return [weak = std::weak_ptr<DocumentCallback>(answer)](DocumentSnapshot snapshot) {
        if (const auto answer = weak.lock())
            (*answer)(std::move(snapshot));
    };
}

QString WebEngineBrowser::name() const {
    if (!objectName().isEmpty() || !m_view)
        return objectName();
    return m_view->objectName();
}

void WebEngineBrowser::rendererDied(int status, int exitCode) {
    if (status == QWebEnginePage::NormalTerminationStatus)
        return;
    const QString how = status == QWebEnginePage::KilledTerminationStatus ? u"убит"_s : u"сбой"_s;
    emit LogMessage(
        u"Ошибка - процесс страницы %1 завершился (%2, код %3)"_s.arg(name(), how).arg(exitCode));
    m_loading = false;
    m_rendererDead = true;
    // Reads of the page that died get no answer from it.
    const auto pending = std::exchange(m_pendingDocuments, {});
    for (const auto& answer : pending)
        (*answer)({});
    // A hidden browser's next request starts a fresh process by itself.
    if (!m_view || m_lastAddress.isEmpty())
        return;
    // A page that kills its process every time must not keep the browser reloading it.
    if (m_lastRendererReload.isValid() && m_lastRendererReload.elapsed() < kRendererReloadSpacingMs)
        return;
    m_lastRendererReload.start();
    const QString address = m_lastAddress;
    QTimer::singleShot(kRendererReloadDelayMs, this, [this, address] { Navigate(address); });
}

} // namespace orvix
