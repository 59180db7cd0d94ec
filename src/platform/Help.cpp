#include "Help.h"

#include <utility>

namespace {

class SilentHelp final : public HelpViewer {
public:
    void ShowTopic(const QString&) override {}
    void ShowContext(int) override {}
    void ShowIndex() override {}
};

SilentHelp silentHelp;
HelpViewer* current = &silentHelp;

// Each number opens the topic that the windows carrying it open with their
// own Help buttons: the time-zone editor carries 1020, the alarm editor 1030
// and the user editor 1035.
constexpr std::pair<int, const char*> ContextTopics[] = {
    {1010, "IDH_account_window"},
    {1015, "IDH_session_information"},
    {1020, "IDH_time_zone_settings"},
    {1025, "IDH_session_open_programs"},
    {1030, "IDH_online_alarms"},
    {1035, "IDH_users"},
    {1040, "IDH_reports"},
    {1045, "IDH_wendrel_settings"},
    {1060, "IDH_account_window#toolbar"},
    {1065, "IDH_login_window"},
    {1070, "IDH_setup_wizard"},
};

} // namespace

HelpViewer& Help() {
    return *current;
}

void setHelpViewer(HelpViewer* viewer) {
    current = viewer ? viewer : &silentHelp;
}

void ShowHelpTopic(const QString& topicId) {
    Help().ShowTopic(topicId);
}

void ShowHelpContext(int helpContext) {
    Help().ShowContext(helpContext);
}

void ShowHelpIndex() {
    Help().ShowIndex();
}

QString HelpContextTopic(int helpContext) {
    for (const auto& [context, topic] : ContextTopics) {
        if (context == helpContext)
            return QLatin1String(topic);
    }
    return {};
}
