#pragma once

#include "core/battlelog.h"
#include "core/status.h"
#include "widgets/floatingpanel.h"

#include <QCheckBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

#include <functional>

namespace orvix {

class ConfigList;
class ConfigStore;
class DiagnosticLog;

// The settings panel's controls: the live settings that the rest of the program reads.
class SettingsPanel final : public FloatingPanel {
    Q_OBJECT
public:
    explicit SettingsPanel(QWidget* parent = nullptr);

    // "Сохранить": the settings lines from the controls, the panel hidden, the list saved. An
    // interval caption that is no number stops it after the online-check flag, with the panel
    // still open.
    Status Save(ConfigList& config, ConfigStore& store);
    // "Сохранить" saves into this list and store from now on; a failure goes to `report`.
    void SaveOnButton(ConfigList& config, ConfigStore& store,
                      std::function<void(const Status&)> report);
    // Start-up: the controls from the saved settings lines. An interval that is no number of
    // minutes is logged and leaves the caption as it is.
    void ApplySaved(const ConfigList& config, DiagnosticLog& log);

    // The analyser that RB1 to RB4 choose.
    Analyser CurrentAnalyser() const;
    bool checksFriendsOnline() const { return XPCheckBox1->isChecked(); }
    // Whole minutes from 0 to 59 shown between friends-online checks; anything else counts as 0.
    int intervalMinutes() const;
    // Shows these minutes between friends-online checks, as they were typed or saved.
    void setIntervalCaption(const QString& minutes);

    QGroupBox* XPGroupBox11;
    QCheckBox* Check1;
    QCheckBox* Check2;
    QCheckBox* Check3;
    QCheckBox* XPCheckBox1;
    ClickLabel* XPLabel9;  // "<"
    QLabel* XPLabel10;     // minutes between friends-online checks
    ClickLabel* XPLabel11; // ">"
    QRadioButton* RB[4];
    QPushButton* XPButton45; // "Сохранить"
    QPushButton* XPButton46; // "X"

signals:
    // The friends-online box changed, with the minutes shown then.
    void periodicCheckToggled(bool on, int minutes);
    void intervalMinutesChanged(int minutes);

private:
    void stepMinutes(int by);
};

} // namespace orvix
