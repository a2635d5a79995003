/*
 * Builds the settings panel's controls at fixed pixel positions and moves the settings between
 * those controls and the configuration lines. ApplySaved reads the lines into the controls at
 * start-up. Save writes them back and then asks the store to save, and SaveOnButton ties the save
 * button to Save. The friends-online interval lives only in the XPLabel10 caption: the arrow
 * labels step it, setIntervalCaption sets it and emits intervalMinutesChanged, and toggling
 * XPCheckBox1 emits periodicCheckToggled with the minutes shown at that moment.
 */
#include "settings/settingspanel.h"

#include "core/configlayout.h"
#include "core/configlist.h"
#include "core/configstore.h"
#include "core/diagnosticlog.h"
#include "core/onlinecheck.h"
#include "widgets/style.h"

namespace orvix {

using namespace Qt::StringLiterals;

namespace {

// Sets the name and geometry and returns the same pointer with its type kept, so creating, naming
// and placing a member fit in one assignment.
template <typename W> W* placed(W* widget, const QString& name, const QRect& geometry) {
    widget->setObjectName(name);
    widget->setGeometry(geometry);
    return widget;
}

// The arrows cannot step the caption past this value or below 0.
constexpr int kMaxMinutes = 59;

} // namespace

SettingsPanel::SettingsPanel(QWidget* parent)
    : FloatingPanel(u"PanelNtr"_s, QRect(131, 25, 214, 248), parent) {
    auto* all = new QGroupBox(u"Настройки:"_s, this);
    all->setGeometry(4, 2, 206, 214);

    XPGroupBox11 = placed(new QGroupBox(u"System:"_s, all), u"XPGroupBox11"_s, {6, 16, 194, 72});
    Check1 =
        placed(new QCheckBox(u"Не сохранять L/P"_s, XPGroupBox11), u"Check1"_s, {8, 15, 180, 17});
    Check2 =
        placed(new QCheckBox(u"Не использовать W2"_s, XPGroupBox11), u"Check2"_s, {8, 33, 180, 17});
    Check3 = placed(new QCheckBox(u"Использовать Esc для W2"_s, XPGroupBox11), u"Check3"_s,
                    {8, 51, 180, 17});

    auto* friends = new QGroupBox(u"Знакомые OnLine: "_s, all);
    friends->setGeometry(6, 92, 194, 40);
    XPCheckBox1 =
        placed(new QCheckBox(u"Проверять,"_s, friends), u"XPCheckBox1"_s, {8, 16, 80, 17});
    auto* every = new QLabel(u"каждые"_s, friends);
    every->setGeometry(90, 16, 42, 17);
    XPLabel9 = new ClickLabel(u"XPLabel9"_s, u"<"_s, friends);
    XPLabel9->setAccessibleName(u"Меньше"_s);
    XPLabel9->setGeometry(133, 16, 8, 17);
    XPLabel10 = placed(new QLabel(u"00"_s, friends), u"XPLabel10"_s, {142, 16, 14, 17});
    // Shows configuration text, which may have been edited by hand: text, never markup.
    XPLabel10->setTextFormat(Qt::PlainText);
    XPLabel10->setAlignment(Qt::AlignCenter);
    XPLabel11 = new ClickLabel(u"XPLabel11"_s, u">"_s, friends);
    XPLabel11->setAccessibleName(u"Больше"_s);
    XPLabel11->setGeometry(157, 16, 8, 17);
    auto* unit = new QLabel(u"мин."_s, friends);
    unit->setGeometry(166, 16, 26, 17);
    // Checking the box from the program counts too; start-up relies on it.
    connect(XPCheckBox1, &QCheckBox::toggled, this,
            [this](bool on) { emit periodicCheckToggled(on, intervalMinutes()); });
    connect(XPLabel9, &ClickLabel::clicked, this, [this] { stepMinutes(-1); });
    connect(XPLabel11, &ClickLabel::clicked, this, [this] { stepMinutes(+1); });

    auto* analyser = new QGroupBox(u"Анализатор лога:"_s, all);
    analyser->setGeometry(6, 136, 194, 72);
    const QString captions[4] = {u"SH"_s, u"Velnar"_s, u"Tarvo"_s, u"Нет"_s};
    // Two buttons per row: i % 2 picks the column and i / 2 picks the row. For example, i = 2
    // (Tarvo) lands at (8, 40). Object names run RB1 to RB4, one above the array index.
    for (int i = 0; i < 4; ++i)
        RB[i] =
            placed(new QRadioButton(captions[i], analyser), u"RB%1"_s.arg(i + 1),
                   {8 + (i % 2) * 92, 16 + (i / 2) * 24, 84, 17}); // read across: SH, Velnar, ...

    // Nothing is connected to this button here; SaveOnButton binds it.
    XPButton45 = placed(new QPushButton(u"Сохранить"_s, this), u"XPButton45"_s, {4, 222, 90, 21});
    XPButton46 =
        style::addCloseButton(this, u"XPButton46"_s, {192, 224}, this, &FloatingPanel::Toggle);
}

// For example, "59" with +1 gives qBound(0, 60, 59) = 59, and "00" with -1 stays 0.
void SettingsPanel::stepMinutes(int by) {
    // A caption that is no number counts as 0, so the arrows always lead back to a valid one.
    const int minutes = XPLabel10->text().toInt();
    setIntervalCaption(QString::number(qBound(0, minutes + by, kMaxMinutes)));
}

int SettingsPanel::intervalMinutes() const {
    return CheckIntervalMinutes(XPLabel10->text()).value_or(0);
}

// The signal carries the parsed value, not the text, so a caption that doesn't parse is reported
// as 0 while it still shows as typed.
void SettingsPanel::setIntervalCaption(const QString& minutes) {
    XPLabel10->setText(minutes);
    emit intervalMinutesChanged(intervalMinutes());
}

void SettingsPanel::SaveOnButton(ConfigList& config, ConfigStore& store,
                                 std::function<void(const Status&)> report) {
    // The old handler is dropped first, so a second call replaces the binding instead of adding
    // one that would save twice. The list and store are captured by reference and must stay alive
    // while the binding holds.
    disconnect(XPButton45, &QPushButton::clicked, this, nullptr);
    connect(XPButton45, &QPushButton::clicked, this,
            [this, &config, &store, report = std::move(report)] { report(Save(config, store)); });
}

void SettingsPanel::ApplySaved(const ConfigList& config, DiagnosticLog& log) {
    // A flag counts only when its line is exactly "ok". ApplySaved only ever checks boxes; any
    // other text leaves a box as it was.
    const auto ok = [&config](int line) { return config.line(line) == u"ok"_s; };
    if (ok(layout::kNoSaveLoginLine))
        Check1->setChecked(true);
    if (ok(layout::kNoW2Line))
        Check2->setChecked(true);
    // Save writes 0 minutes as an empty line, so an empty line leaves the caption alone and logs
    // nothing. The interval is applied before the online box below, so the periodicCheckToggled
    // that checking the box emits carries the saved minutes.
    if (!config.line(layout::kOnlineMinutesLine).isEmpty()) {
        if (CheckIntervalMinutes(config.line(layout::kOnlineMinutesLine)))
            setIntervalCaption(config.line(layout::kOnlineMinutesLine));
        else
            log.LogError(u"Строка %1 config.ex - не число минут от 0 до 59; интервал 00"_s.arg(
                layout::kOnlineMinutesLine));
    }
    // Runs the check-box rule: the timer is armed and a request goes out.
    if (ok(layout::kCheckOnlineLine))
        XPCheckBox1->setChecked(true);
    if (ok(layout::kEscForW2Line))
        Check3->setChecked(true);
    // The line holds 1 to 4; for example, "3" checks RB[2], Tarvo. Any other text checks nothing.
    for (int i = 0; i < 4; ++i)
        if (config.line(layout::kAnalyserLine) == QString::number(i + 1))
            RB[i]->setChecked(true);
}

// The "Нет" button maps to Plain; None comes back only when no button is checked.
Analyser SettingsPanel::CurrentAnalyser() const {
    // RB1 to RB4: SH, Velnar, Tarvo, none.
    const Analyser byButton[4] = {Analyser::SH, Analyser::Velnar, Analyser::Tarvo, Analyser::Plain};
    for (int i = 0; i < 4; ++i)
        if (RB[i]->isChecked())
            return byButton[i];
    return Analyser::None;
}

Status SettingsPanel::Save(ConfigList& config, ConfigStore& store) {
    const auto flag = [](const QCheckBox* box) { return box->isChecked() ? u"ok"_s : u"no"_s; };
    config.setLine(layout::kNoSaveLoginLine, flag(Check1));
    config.setLine(layout::kNoW2Line, flag(Check2));
    config.setLine(layout::kCheckOnlineLine, flag(XPCheckBox1));
    bool isNumber = false;
    // The three flags above are already written into the list when a bad caption returns here, but
    // the store is not asked to save.
    const int minutes = XPLabel10->text().toInt(&isNumber);
    if (!isNumber)
        return Status::failure(u"'%1' is not a valid integer value"_s.arg(XPLabel10->text()));
    // A nonzero caption is stored as shown, so "07" stays "07". Zero becomes an empty line.
    config.setLine(layout::kOnlineMinutesLine, minutes != 0 ? XPLabel10->text() : QString());
    config.setLine(layout::kEscForW2Line, flag(Check3));
    // With no button checked, the analyser line keeps its old value.
    for (int i = 0; i < 4; ++i)
        if (RB[i]->isChecked())
            config.setLine(layout::kAnalyserLine, QString::number(i + 1));
    Toggle();
    return store.SaveConfiguration();
}

} // namespace orvix
