#include "app/w2window.h"

#include "browser/webenginebrowser.h"
#include "desktop/loadprogress.h"

#include <QWebEnginePage>
#include <QWebEngineSettings>

namespace orvix {

W2Window::W2Window(QWebEngineProfile* profile, QWidget* parent)
    : W2Window(new WebEngineBrowser(profile, WebEngineBrowser::Visibility::Shown), parent) {}

W2Window::W2Window(WebEngineBrowser* browser, QWidget* parent)
    : TForm2(*browser, parent), m_engine(browser) {
    m_engine->setParent(this);
    // The enriched copy is a local file showing remote content: it may load the game's images
    // and style sheet, but no other local file.
    QWebEngineSettings* pageSettings = m_engine->page()->settings();
    pageSettings->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, false);
    pageSettings->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, true);
    setPageView(m_engine->view());
    auto* progress = new LoadProgressLine(ToolBar1, centralWidget());
    QWebEnginePage* page = m_engine->page();
    connect(page, &QWebEnginePage::loadStarted, progress, &LoadProgressLine::Started);
    connect(page, &QWebEnginePage::loadProgress, progress, &LoadProgressLine::Progress);
    connect(page, &QWebEnginePage::loadFinished, progress, &LoadProgressLine::Finished);
}

W2Window::~W2Window() {
    // The browser goes before the window's widgets, its view among them, as it always has.
    delete m_engine;
}

} // namespace orvix
