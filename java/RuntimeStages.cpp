// The steps of the JVM selection that FindModernRuntimes adds: the choice
// among today's runtimes, the message when none will do, and what the Java
// installer is told of the runtime it runs on.
#include "app/SetupApp.h"

#include "java/JvmLocator.h"
#include "java/RuntimeDiscovery.h"

namespace {

RuntimeRequirement RequirementOf(const CSetupSettings& s)
{
    return MakeRuntimeRequirement(s.m_nRequiredMajorVersion, s.m_nRequiredMinorVersion,
                                  s.m_nRequiredBuildVersion, s.m_bAllowHigherVersions,
                                  s.m_strRequiredVendor, s.m_strRequiredType,
                                  s.m_strRequiredArchitecture);
}

}  // namespace

std::string CSetupApp::ChooseModernRuntime(bool console)
{
    std::vector<RuntimeCandidate>& runtimes = m_pRegistry->ModernRuntimes();
    const int chosen = ChooseRuntime(runtimes, RequirementOf(*this), IsWindows64());
    if (chosen < 0)
        return std::string();
    const RuntimeCandidate& c = runtimes[static_cast<size_t>(chosen)];
    // As for every installed candidate: the wanted launcher, else java.exe.
    std::string launcher;
    if (!console && c.hasJavaw)
        launcher = c.home + "\\bin\\javaw.exe";
    else if (c.hasJava)
        launcher = c.home + "\\bin\\java.exe";
    if (!launcher.empty())
        m_pRegistry->m_chosenRuntime = FactsOf(c);
    return launcher;
}

Message CSetupApp::ModernRuntimeNotFoundMessage()
{
    const RuntimeRequirement req = RequirementOf(*this);
    const std::vector<RuntimeCandidate>& runtimes = m_pRegistry->ModernRuntimes();
    const int highest = HighestRuntime(runtimes, req, IsWindows64());
    const JavaVersion detected =
        highest < 0 ? JavaVersion() : runtimes[static_cast<size_t>(highest)].version;
    return RuntimeNotFoundMessage(detected, req.minimum, m_bAllowHigherVersions);
}

void CSetupApp::NoteChosenRuntime(const std::string& executable)
{
    // A runtime found was described when it was chosen; any other launcher
    // is home\bin\<launcher>.
    if (!m_pRegistry->m_chosenRuntime.version.empty())
        return;
    std::string home = executable;
    for (int i = 0; i < 2; ++i)
        home.erase(home.rfind('\\') == std::string::npos ? 0 : home.rfind('\\'));
    m_pRegistry->m_chosenRuntime = FactsOf(DescribeJavaHome(home));
}
