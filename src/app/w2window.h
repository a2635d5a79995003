#pragma once

#ifdef ORVIX_FEATURE_LAYER
#error "app/ is the composition layer: a feature takes what it needs in its constructor"
#endif

#include "w2/form2.h"

class QWebEngineProfile;

namespace orvix {

class WebEngineBrowser;

// W2 on the real engine: it owns its browser and shows the browser's view.
class W2Window final : public TForm2 {
    Q_OBJECT
public:
    explicit W2Window(QWebEngineProfile* profile, QWidget* parent = nullptr);
    ~W2Window() override;

    WebEngineBrowser& engine() const { return *m_engine; }

private:
    W2Window(WebEngineBrowser* browser, QWidget* parent);

    WebEngineBrowser* m_engine;
};

} // namespace orvix
