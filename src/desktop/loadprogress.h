#pragma once

#include <QPointer>
#include <QProgressBar>

namespace orvix {

// A thin line lying along the lower edge of a strip (the main window's menu strip, W2's tool
// strip) over the page below it, shown while a page loads and gone when the load ends.
class LoadProgressLine final : public QProgressBar {
    Q_OBJECT
public:
    static constexpr int kHeight = 3;

    // The line is a child of `parent`, the strip a widget inside it.
    LoadProgressLine(QWidget* strip, QWidget* parent);

public slots:
    void Started();
    void Progress(int percent);
    void Finished();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void follow();

    QPointer<QWidget> m_strip;
};

} // namespace orvix
